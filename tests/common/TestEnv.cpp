#include "tests/common/TestEnv.h"

#include <shlobj.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "pathtext/PathText.h"
#include "winlib/Owner.h"
#include "winlib/Path.h"
#include "winlib/ProgramPath.h"
#include "winlib/Wide.h"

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

namespace {

// Wide and in the long form, so that a tree a test made deeper than a plain path reaches goes
// too; left behind, it would be found again by a later test whose process has the same id.
void RemoveLongTree(const std::wstring& path) {
  // A link is never entered, nor removed: under Wine removing one removes what it leads to.
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return;
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::DeleteFileW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW data;
  if (winlib::FindHandle find(::FindFirstFileW((path + L"\\*").c_str(), &data)); find) {
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      RemoveLongTree(path + L"\\" + name);
    } while (::FindNextFileW(find.get(), &data));
  }
  ::RemoveDirectoryW(path.c_str());
}

}  // namespace

void RemoveTree(const std::string& path) {
  std::optional<std::wstring> full = winlib::FullPathName(winlib::ToWide(path));
  if (full) RemoveLongTree(pathtext::ExtendedLengthForm(*full));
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
