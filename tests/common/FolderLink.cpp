#include "tests/common/FolderLink.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "windriver/WindowDriver.h"
#include "winlib/Owner.h"
#include "winlib/Wide.h"

namespace testenv {
namespace {

// The Unix path of a Windows one, from Wine's own kernel32 export; empty outside Wine.
std::string UnixPath(const std::string& path) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  FARPROC found = ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
  auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void (*)()>(found));
  if (toUnix == nullptr) return "";
  char* converted = toUnix(winlib::ToWide(path).c_str());
  if (converted == nullptr) return "";
  std::string result = converted;
  ::HeapFree(::GetProcessHeap(), 0, converted);
  return result;
}

// Starts a Unix program and waits until Done says its work is there, for at most Wait: Wine
// gives no handle for a Unix process, so its end cannot be waited for.
bool RunUnix(const std::string& program, const std::string& arguments,
             const std::function<bool()>& done, driver::milliseconds wait = driver::kDefaultWait) {
  std::string line = program + " " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string file = "\\\\?\\unix" + program;
  for (char& c : file) {
    if (c == '/') c = '\\';
  }
  if (!::CreateProcessA(file.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return false;
  }
  winlib::Handle started(process.hProcess);
  winlib::Handle thread(process.hThread);
  return driver::WaitUntil(done, wait);
}

// A link to a folder shows as a folder with FILE_ATTRIBUTE_REPARSE_POINT; one to a file as
// that file.
bool IsLink(const std::string& path, bool toFolder) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return toFolder ? (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                  : (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The Unix path of the entry Path, its name spelled exactly as given: Wine's conversion would
// find an entry whose name differs only in letter case, so only the folder goes through it.
std::string UnixPathOfEntry(const std::string& path) {
  std::size_t cut = path.find_last_of('\\');
  if (cut == std::string::npos) return "";
  std::string unixFolder = UnixPath(path.substr(0, cut));
  return unixFolder.empty() ? "" : unixFolder + "/" + path.substr(cut + 1);
}

// Whether the folder that holds Path lists its name spelled exactly so.
bool ListedExactly(const std::string& path) {
  std::size_t cut = path.find_last_of('\\');
  std::string name = path.substr(cut + 1);
  WIN32_FIND_DATAA data;
  winlib::FindHandle find(::FindFirstFileA((path.substr(0, cut) + "\\*").c_str(), &data));
  if (!find) return false;
  do {
    if (name == data.cFileName) return true;
  } while (::FindNextFileA(find.get(), &data));
  return false;
}

}  // namespace

void MakeCaseTwin(const std::string& path, bool folder) {
  std::string unixPath = UnixPathOfEntry(path);
  if (unixPath.empty()) {
    ADD_FAILURE() << "no Unix path for " << path;
    return;
  }
  EXPECT_TRUE(RunUnix(folder ? "/bin/mkdir" : "/bin/touch", "-- \"" + unixPath + "\"",
                      [&] { return ListedExactly(path); }))
      << "no twin made at " << path;
}

FolderLink::FolderLink(std::string link, const std::string& target) : link_(std::move(link)) {
  std::string unixLink = UnixPathOfEntry(link_), unixTarget = UnixPath(target);
  if (unixLink.empty() || unixTarget.empty()) {
    ADD_FAILURE() << "no Unix path for " << link_;
    return;
  }
  DWORD attributes = ::GetFileAttributesA(target.c_str());
  bool toFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(RunUnix("/bin/ln", "-s -- \"" + unixTarget + "\" \"" + unixLink + "\"",
                      [this, toFolder] { return ListedExactly(link_) && IsLink(link_, toFolder); }))
      << "no link made at " << link_;
}

FolderLink::~FolderLink() {
  // Also when the link no longer shows: one whose folder has gone reads as nothing at all.
  std::string unixLink = UnixPathOfEntry(link_);
  if (unixLink.empty()) return;
  EXPECT_TRUE(RunUnix("/bin/rm", "-f -- \"" + unixLink + "\"", [this] { return !ListedExactly(link_); }))
      << "the link " << link_ << " stays";
}

DriveLink::DriveLink(const std::string& folder) {
  std::string unixFolder = UnixPath(folder);
  // Wine names C:\ by its own link, ".../dosdevices/c:/".
  std::string unixDrives = UnixPath("C:\\");
  if (unixFolder.empty() || unixDrives.size() < 3) {
    ADD_FAILURE() << "no Unix path for " << folder;
    return;
  }
  unixDrives.resize(unixDrives.size() - 3);
  auto root = [](char letter) { return std::string(1, letter) + ":\\"; };
  for (char letter = 'P'; letter <= 'W'; ++letter) {
    if (::GetFileAttributesA(root(letter).c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    std::string link = unixDrives + static_cast<char>(letter - 'A' + 'a') + ":";
    // A letter whose link is there but leads nowhere (left by a test that crashed) reads as
    // free, and ln fails on it: a few seconds, and the next letter is tried.
    bool made = RunUnix(
        "/bin/ln", "-s -- \"" + unixFolder + "\" \"" + link + "\"",
        [&] {
          DWORD attributes = ::GetFileAttributesA(root(letter).c_str());
          return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        },
        driver::milliseconds{5000});
    if (made) {
      drive_ = std::string(1, letter) + ":";
      unixLink_ = link;
      return;
    }
  }
  ADD_FAILURE() << "no drive letter made for " << folder;
}

DriveLink::~DriveLink() {
  if (unixLink_.empty()) return;
  std::string root = drive_ + "\\";
  EXPECT_TRUE(RunUnix("/bin/rm", "-f -- \"" + unixLink_ + "\"", [&] {
    return ::GetFileAttributesA(root.c_str()) == INVALID_FILE_ATTRIBUTES;
  })) << "the drive " << drive_ << " stays";
}

}  // namespace testenv
