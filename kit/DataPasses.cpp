#include "kit/DataPasses.h"

#include "kit/ConfigKeys.h"
#include "kit/FileBaseName.h"

namespace kit {

const std::string* DataPass::Climbing() const {
  // A folder name is one part of a path (FileBaseName ends it at every separator), so only
  // ".." names a folder that is not the install folder or one directly inside it. "...zip"
  // gives it: the extension's text first occurs after two dots.
  for (const std::string* name : {&tested, &made, &filled}) {
    if (*name == "..") return name;
  }
  return nullptr;
}

DataPass DontReplacePass(const std::string& archive) {
  std::string named = FileBaseName(archive);
  return {2, kDontReplaceKey, archive, "Data", named, named};
}

DataPass DontReplace2Pass(const std::string& archive) {
  std::string named = FileBaseName(archive);
  return {3, kDontReplace2Key, archive, named, named, "Reports"};
}

}  // namespace kit
