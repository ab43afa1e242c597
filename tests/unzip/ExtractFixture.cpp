/*
 * Gives each test an empty folder of its own under the system's temporary folder and the means to
 * plant, change and inspect files there. SetUp makes the folder and confines the file system to
 * it. A test then builds its starting state, extracts an archive through that confined file system
 * and compares what is on disk. Links and child processes are recorded as they are made, so that
 * TearDown can undo them before it removes the folder. On Windows the link helpers first look for
 * Wine and, under it, make Linux system calls directly.
 */
#include "tests/unzip/ExtractFixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "unzip/NativeFileSystem.h"

std::string Utf8(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path FromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

namespace {

unzip::FileSystem& RealFileSystem() {
  // Every temporary file through a staging folder, as a large folder's files go.
  static unzip::NativeFileSystem fs(0);
  return fs;
}

}  // namespace

unzip::Ticks UnixTicks(int64_t seconds) {
  // The shift to 1601 happens in whole seconds, before scaling: 0 becomes kUnixEpochSeconds *
  // kTicksPerSecond, the first moment of 1970.
  return (seconds + unzip::kUnixEpochSeconds) * unzip::kTicksPerSecond;
}

void SetModified(const fs::path& path, unzip::Ticks ticks) {
#ifdef _WIN32
  HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // FILETIME takes the low 32 bits first, then the high ones: 0x100000002 ticks become low 2, high
  // 1.
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32)};
  ASSERT_TRUE(::SetFileTime(file, nullptr, nullptr, &time));
  ::CloseHandle(file);
#else
  unzip::Ticks sinceUnix = ticks - unzip::kUnixEpochSeconds * unzip::kTicksPerSecond;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = sinceUnix / unzip::kTicksPerSecond;
  // A tick is 100 ns, so a remainder of 1234567 ticks becomes 123456700 ns. Access and
  // modification time get the same value.
  times[0].tv_nsec = times[1].tv_nsec = (sinceUnix % unzip::kTicksPerSecond) * 100;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
#endif
}

unzip::Ticks Modified(const fs::path& path) {
#ifdef _WIN32
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function with a result
  // cannot do.
  EXPECT_TRUE(::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) << Utf8(path);
  // Widened before the shift, because shifting a 32-bit value by 32 bits is undefined.
  return static_cast<unzip::Ticks>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                   data.ftLastWriteTime.dwLowDateTime);
#else
  struct stat st{};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << Utf8(path);
  return UnixTicks(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 100;
#endif
}

ExtractTest::ExtractTest() : disk_(RealFileSystem()) {}

void ExtractTest::SetUp() {
  // Counts SetUp calls in this process, so a test that calls TearDown and SetUp again in a loop
  // gets a new folder each time.
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
#ifdef _WIN32
  const unsigned long process = ::GetCurrentProcessId();
#else
  const unsigned long process = static_cast<unsigned long>(::getpid());
#endif
  // The process id as well: the same test of another build may run at the same moment in the
  // machine's one temporary folder, and removes its folder at the start. A parameterised
  // test's name holds a "/", which would put every root of that test in one folder that
  // TearDown leaves behind.
  std::string name = std::string(info->name()).substr(0, 40);
  std::replace(name.begin(), name.end(), '/', '-');
  // The name is cut to 40 characters, so long names may look alike; the hash of the suite and the
  // uncut name helps to tell them apart.
  root_ = fs::temp_directory_path() /
          ("unzip-" + name + "-" + std::to_string(process) +
           "-" + std::to_string(counter++) + "-" +
           std::to_string(std::hash<std::string>{}(std::string(info->test_suite_name()) + "." +
                                                   info->name()) % 100000));
  // An earlier process with the same id may have left a folder of this name, and its files would
  // show up in Tree.
  fs::remove_all(root_);
  fs::create_directories(root_);
  disk_.ConfineTo(root_);
}

namespace {

#ifdef _WIN32
// Wine's name for a Windows path on the host, or empty when not under Wine. Only the folder
// goes through Wine's conversion, which would find an entry whose name differs in letter case
// alone; the last part is spelled as given.
std::string UnixName(const fs::path& path) {
  using Convert = char*(CDECL*)(const wchar_t*);
  auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  // Only Wine exports this function. The empty result sends MakeLink to the Win32 call and makes
  // the two BehindTheEngine helpers fail their assertion.
  if (convert == nullptr) return {};
  char* name = convert(path.parent_path().c_str());
  if (name == nullptr) return {};
  std::string result = std::string(name) + "/" + Utf8(path.filename());
  ::HeapFree(::GetProcessHeap(), 0, name);
  return result;
}

// A Linux system call from the 32-bit Wine process, the only way for a Windows program
// there to make a Unix symbolic link.
long LinuxCall(long number, const char* first, const char* second) {
  long result;
  // The number goes in eax and the arguments in ebx and ecx. The result comes back in eax, 0 for
  // success or a negative error number. The "memory" clobber is needed because the kernel reads
  // the strings behind the pointers.
  asm volatile("int $0x80" : "=a"(result) : "a"(number), "b"(first), "c"(second) : "memory");
  return result;
}
// Numbers from the 32-bit x86 table, which int 0x80 uses; the 64-bit table numbers these calls
// differently.
constexpr long kLinuxUnlink = 10, kLinuxRename = 38, kLinuxSymlink = 83;

struct Child {
  HANDLE process;
  uint64_t id;
};
// A copy of this test program that never starts running.
Child StartSuspendedChild() {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  // Quoted because the path may hold blanks, and kept in a string of its own because
  // CreateProcessW may write to the command line it is given.
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_list_tests";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  EXPECT_TRUE(::CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                               nullptr, nullptr, &startup, &info));
  ::CloseHandle(info.hThread);
  // The process handle passes to the caller, who must hand it to EndChild to end the process and
  // close the handle.
  return {info.hProcess, info.dwProcessId};
}
void EndChild(HANDLE process) {
  ::TerminateProcess(process, 0);
  ::WaitForSingleObject(process, INFINITE);
  ::CloseHandle(process);
}
// Handles of the processes whose ids are in running_; TearDown ends these and empties both lists.
std::vector<HANDLE> runningChildren;
#endif

}  // namespace

void ExtractTest::MakeLink(const fs::path& link, const fs::path& to) {
#ifdef _WIN32
  std::string unixLink = UnixName(link), unixTo = UnixName(to);
  if (!unixLink.empty()) {
    ASSERT_EQ(LinuxCall(kLinuxSymlink, unixTo.c_str(), unixLink.c_str()), 0) << unixLink;
  } else {
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    // Windows tells folder links from file links when they are made, so `to` must already exist
    // for the right kind to be chosen.
    if (fs::is_directory(to)) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    ASSERT_TRUE(::CreateSymbolicLinkW(link.c_str(), to.c_str(), flags)) << Utf8(link);
  }
#else
  fs::create_symlink(to, link);
#endif
  // Recorded before the check below, so that a link failing it is still removed. That check
  // follows the link, so it also shows that `to` can be reached.
  links_.push_back(link);
  ASSERT_TRUE(fs::exists(link)) << Utf8(link);
}

void ExtractTest::RenameBehindTheEngine(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
  std::string unixFrom = UnixName(from), unixTo = UnixName(to);
  ASSERT_FALSE(unixFrom.empty() || unixTo.empty()) << "not under Wine: " << Utf8(from);
  ASSERT_EQ(LinuxCall(kLinuxRename, unixFrom.c_str(), unixTo.c_str()), 0) << unixFrom;
#else
  fs::rename(from, to);
#endif
}

// For files and links only: unlink does not remove a folder.
void ExtractTest::RemoveBehindTheEngine(const fs::path& path) {
#ifdef _WIN32
  std::string unixPath = UnixName(path);
  ASSERT_FALSE(unixPath.empty()) << "not under Wine: " << Utf8(path);
  ASSERT_EQ(LinuxCall(kLinuxUnlink, unixPath.c_str(), nullptr), 0) << unixPath;
#else
  ASSERT_EQ(::unlink(path.c_str()), 0) << Utf8(path);
#endif
}

uint64_t ExtractTest::EndedProcessId() {
#ifdef _WIN32
  Child child = StartSuspendedChild();
  EndChild(child.process);
  return child.id;
#else
  pid_t pid = ::fork();
  // _exit leaves out the exit handlers and the flushing of output buffers copied from the parent,
  // which would otherwise print text twice. The parent's waitpid then reaps the child, which would
  // stay in the process table as a zombie without it.
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return static_cast<uint64_t>(pid);
#endif
}

uint64_t ExtractTest::RunningProcessId() {
#ifdef _WIN32
  Child child = StartSuspendedChild();
  runningChildren.push_back(child.process);
  running_.push_back(child.id);
  return child.id;
#else
  pid_t pid = ::fork();
  if (pid == 0) {
    ::pause();
    ::_exit(0);
  }
  running_.push_back(static_cast<uint64_t>(pid));
  return static_cast<uint64_t>(pid);
#endif
}

void ExtractTest::TearDown() {
  // These failures do not end the function, so the cleanup below still runs.
  for (const std::string& call : disk_.TakeRefused()) {
    ADD_FAILURE() << "the engine asked for " << call << " outside the test's folder";
  }
  // Links first: removing the folders must never go through one.
  RemoveLinks();
#ifdef _WIN32
  for (HANDLE process : runningChildren) EndChild(process);
  runningChildren.clear();
#else
  for (uint64_t pid : running_) {
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
  }
#endif
  // Emptied because TearDown may run more than once in a test: a second pass would otherwise
  // signal ids that may by then belong to other processes.
  running_.clear();
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void ExtractTest::RemoveLinks() {
  for (const fs::path& link : links_) {
#ifdef _WIN32
    std::string unixLink = UnixName(link);
    // Without Wine, RemoveDirectoryW takes away a link to a folder but fails on one to a file,
    // which is then left to DeleteFileW.
    if (!unixLink.empty()) {
      LinuxCall(kLinuxUnlink, unixLink.c_str(), nullptr);
    } else if (!::RemoveDirectoryW(link.c_str())) {
      ::DeleteFileW(link.c_str());
    }
#else
    ::unlink(link.c_str());
#endif
  }
  links_.clear();
}

unzip::ExtractResult ExtractTest::Extract(const std::string& archiveBytes,
                                          unzip::ExtractOptions options) {
  // Each call replaces the archive of the one before; target() is left as it is, so a test can
  // extract over earlier files.
  fs::path archive = root_ / "archive.zip";
  testzip::WriteBytes(archive, archiveBytes);
  return unzip::ExtractArchive(Utf8(archive), Utf8(target()), options, disk_, threads_);
}

std::string ExtractTest::Outcome(const unzip::ExtractResult& result) const {
  std::string text = "error " + std::to_string(static_cast<int>(result.error)) + " " +
                     result.detail + "\nfiles " + std::to_string(result.filesWritten) +
                     ", folders " + std::to_string(result.foldersMade) + ", skipped " +
                     std::to_string(result.skipped) + "\n";
  for (const unzip::Problem& p : result.problems) {
    text += std::to_string(p.index) + " " + unzip::Describe(p) + "\n";
  }
  if (!fs::exists(target())) return text;
  // Sorted, because the order in which a folder is listed is unspecified and would make equal
  // outcomes differ.
  std::set<std::string> items;
  for (const auto& item : fs::recursive_directory_iterator(target())) {
    std::u8string generic = fs::relative(item.path(), target()).generic_u8string();
    std::string line(generic.begin(), generic.end());
    if (item.is_directory()) {
      line += "/";
    } else {
      // An entry without a time gets the moment it was written, which no two runs share.
      unzip::Ticks modified = Modified(item.path());
      auto now = std::chrono::system_clock::now().time_since_epoch();
      // Times later than a day (86400 s) ago count as fresh. A file dated July 2020 keeps its
      // exact ticks in the text, while one stamped during the run gets the fixed words.
      bool fresh = modified > UnixTicks(std::chrono::duration_cast<std::chrono::seconds>(now).count() - 86400);
      line += " " + (fresh ? std::string("(time of writing)") : std::to_string(modified)) + " " +
              testzip::ReadBytes(item.path());
    }
    items.insert(line);
  }
  for (const std::string& line : items) text += line + "\n";
  return text;
}

std::set<std::string> ExtractTest::Tree() const {
  std::set<std::string> names;
  for (const auto& item : fs::recursive_directory_iterator(root_)) {
    std::u8string generic = fs::relative(item.path(), root_).generic_u8string();
    std::string relative(generic.begin(), generic.end());
    // Compares the whole relative path, so an extracted "target/archive.zip" is still listed.
    if (relative == "archive.zip") continue;
    names.insert(relative + (item.is_directory() ? "/" : ""));
  }
  return names;
}

std::string ExtractTest::Read(const std::string& relative) const {
  return testzip::ReadBytes(root_ / FromUtf8(relative));
}

void ExtractTest::Write(const std::string& relative, const std::string& content) const {
  fs::path path = root_ / FromUtf8(relative);
  // Makes missing parents, so a test can write "target/Other/mine.txt" into an empty root.
  fs::create_directories(path.parent_path());
  testzip::WriteBytes(path, content);
}
