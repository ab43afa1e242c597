// The engine's Win32 seam at one step, for tests that run it from several Wine prefixes on one
// shared folder:
//   leftover_probe hold FOLDER READY RELEASE   makes a temporary file in FOLDER as an extraction
//                                              does, writes its name into READY, holds it until
//                                              RELEASE exists, then ends as a killed
//                                              extraction does: the file stays, its lock goes
//   leftover_probe sweep FOLDER                removes FOLDER's leftover temporary files
// Exit status 0 when the step was done, 1 when not, 2 for a wrong command line.

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "unzip/NativeFileSystem.h"

namespace {

bool Exists(const char* path) { return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// The name of the one temporary file in Folder that Before did not hold.
std::string NewTemporaryName(const std::string& folder, const std::string& before) {
  WIN32_FIND_DATAA item{};
  HANDLE find = ::FindFirstFileA((folder + "\\~unz*.tmp").c_str(), &item);
  std::string found;
  if (find == INVALID_HANDLE_VALUE) return found;
  do {
    std::string name = item.cFileName;
    if (before.find("|" + name + "|") == std::string::npos) found = name;
  } while (::FindNextFileA(find, &item));
  ::FindClose(find);
  return found;
}

std::string Listing(const std::string& folder) {
  WIN32_FIND_DATAA item{};
  HANDLE find = ::FindFirstFileA((folder + "\\~unz*.tmp").c_str(), &item);
  std::string names = "|";
  if (find == INVALID_HANDLE_VALUE) return names;
  do names += std::string(item.cFileName) + "|";
  while (::FindNextFileA(find, &item));
  ::FindClose(find);
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "hold" && argc == 5) || (mode == "sweep" && argc == 3))) {
    std::fprintf(stderr, "usage: leftover_probe hold FOLDER READY RELEASE | sweep FOLDER\n");
    return 2;
  }
  unzip::NativeFileSystem fs;
  std::string error;
  std::unique_ptr<unzip::Folder> folder = fs.OpenTarget(argv[2], &error);
  if (!folder) {
    std::fprintf(stderr, "leftover_probe: %s\n", error.c_str());
    return 1;
  }
  if (mode == "sweep") {
    fs.RemoveLeftovers(*folder);
    return 0;
  }
  std::string before = Listing(argv[2]);
  std::unique_ptr<unzip::OutputFile> out = fs.CreateOutput(*folder, "held.txt", &error);
  if (!out || !out->Write("held", 4, &error)) {
    std::fprintf(stderr, "leftover_probe: %s\n", error.c_str());
    return 1;
  }
  std::string name = NewTemporaryName(argv[2], before);
  FILE* ready = std::fopen(argv[3], "w");
  if (ready == nullptr || name.empty()) return 1;
  std::fprintf(ready, "%s\n", name.c_str());
  std::fclose(ready);
  // Bounded, in case the test that was to release it has gone.
  for (int wait = 0; wait < 2400 && !Exists(argv[4]); ++wait) ::Sleep(50);
  ::ExitProcess(0);
}
