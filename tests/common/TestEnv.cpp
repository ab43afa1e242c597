#include "tests/common/TestEnv.h"

#include <shlobj.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "winlib/Owner.h"
#include "winlib/ProgramPath.h"

namespace testenv {
namespace {

std::string Variable(const char* name, bool& had) {
  char value[32768];
  DWORD length = ::GetEnvironmentVariableA(name, value, sizeof value);
  had = length != 0 && length < sizeof value;
  return had ? std::string(value, length) : std::string();
}

}  // namespace

std::string BinDir() { return winlib::ProgramFolder(); }

std::string UniqueName(const std::string& prefix) {
  static std::atomic<unsigned> counter{0};
  return prefix + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(++counter);
}

TempDir::TempDir(const std::string& label) {
  char temp[MAX_PATH + 1];
  ::GetTempPathA(MAX_PATH, temp);
  path_ = std::string(temp) + UniqueName("wst_" + label + "_");
  RemoveTree(path_);
  MakeFolders(path_);
}

TempDir::~TempDir() { RemoveTree(path_); }

std::string FreeDrive() {
  DWORD drives = ::GetLogicalDrives();
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    if (!(drives & (1u << (letter - 'A')))) return std::string(1, letter) + ":";
  }
  return "Z:";
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << content;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void MakeFolders(const std::string& path) {
  ::SHCreateDirectoryExA(nullptr, path.c_str(), nullptr);
}

void RemoveTree(const std::string& path) {
  // A link is never entered, nor removed: under Wine removing one removes what it leads to.
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return;
  if (!FolderExists(path)) {
    if (FileExists(path)) {
      ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileA(path.c_str());
    }
    return;
  }
  WIN32_FIND_DATAA data;
  if (winlib::FindHandle find(::FindFirstFileA((path + "\\*").c_str(), &data)); find) {
    do {
      std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      RemoveTree(path + "\\" + name);
    } while (::FindNextFileA(find.get(), &data));
  }
  ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::RemoveDirectoryA(path.c_str());
}

TempVariables::TempVariables(const std::string& folder) {
  oldTemp_ = Variable("TEMP", hadTemp_);
  oldTmp_ = Variable("TMP", hadTmp_);
  ::SetEnvironmentVariableA("TEMP", folder.c_str());
  ::SetEnvironmentVariableA("TMP", folder.c_str());
}

TempVariables::~TempVariables() {
  ::SetEnvironmentVariableA("TEMP", hadTemp_ ? oldTemp_.c_str() : nullptr);
  ::SetEnvironmentVariableA("TMP", hadTmp_ ? oldTmp_.c_str() : nullptr);
}

}  // namespace testenv
