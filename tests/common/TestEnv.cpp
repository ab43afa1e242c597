#include "tests/common/TestEnv.h"

#include <shlobj.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testenv {
namespace {

std::string Variable(const char* name, bool& had) {
  char value[32768];
  DWORD length = ::GetEnvironmentVariableA(name, value, sizeof value);
  had = length != 0 && length < sizeof value;
  return had ? std::string(value, length) : std::string();
}

using UnixSpawn = int (*)(char* const argv[], int wait);
using UnixFileName = char*(CDECL*)(const wchar_t* dosName);

// Runs a Unix command on Unix forms of the given DOS paths; false when Wine's exports are not
// there or the command fails.
bool RunUnix(std::vector<std::string> arguments, size_t firstPath) {
  auto spawn = reinterpret_cast<UnixSpawn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "__wine_unix_spawnvp")));
  auto unixName = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!spawn || !unixName) return false;
  for (size_t i = firstPath; i < arguments.size(); ++i) {
    std::wstring wide(arguments[i].begin(), arguments[i].end());
    char* name = unixName(wide.c_str());
    if (!name) return false;
    arguments[i] = name;
    ::HeapFree(::GetProcessHeap(), 0, name);
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return spawn(argv.data(), 1) == 0;
}

}  // namespace

bool MakeLink(const std::string& link, const std::string& target) {
  return RunUnix({"ln", "-s", "--", target, link}, 3);
}

void RemoveLink(const std::string& link) { RunUnix({"rm", "-f", "--", link}, 3); }

std::string BinDir() {
  char path[MAX_PATH];
  DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

std::string ArtifactsDir() {
  std::string dir = BinDir() + "..\\artifacts";
  ::CreateDirectoryA(dir.c_str(), nullptr);
  return dir + "\\";
}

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

bool FileExists(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void MakeFolders(const std::string& path) {
  ::SHCreateDirectoryExA(nullptr, path.c_str(), nullptr);
}

void RemoveTree(const std::string& path) {
  // Under Wine, rm removes links as links, also links to files (which Wine lists as files) and
  // links whose target went first; a walk through Win32 would act on their targets.
  if (path.size() > 3 && RunUnix({"rm", "-rf", "--", path}, 3)) return;
  if (!FolderExists(path)) {
    if (FileExists(path)) {
      ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileA(path.c_str());
    }
    return;
  }
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA((path + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      RemoveTree(path + "\\" + name);
    } while (::FindNextFileA(find, &data));
    ::FindClose(find);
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
