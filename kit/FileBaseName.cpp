#include "kit/FileBaseName.h"

namespace kit {

std::string FileBaseName(const std::string& path) {
  size_t folderEnd = path.find_last_of("\\/:");
  std::string name = folderEnd == std::string::npos ? path : path.substr(folderEnd + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot);
  return name.substr(0, name.find(ext));
}

}  // namespace kit
