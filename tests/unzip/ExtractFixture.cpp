#include "tests/unzip/ExtractFixture.h"

#include <atomic>
#include <fstream>

#ifdef _WIN32
#include <windows.h>

#include "unzip/Win32FileSystem.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "unzip/PosixFileSystem.h"
#endif

std::string Utf8(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path FromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

unzip::FileSystem& NativeFileSystem() {
#ifdef _WIN32
  static unzip::Win32FileSystem fs;
#else
  static unzip::PosixFileSystem fs;
#endif
  return fs;
}

unzip::Ticks UnixTicks(int64_t seconds) {
  return (seconds + unzip::kUnixEpochSeconds) * unzip::kTicksPerSecond;
}

void SetModified(const fs::path& path, unzip::Ticks ticks) {
#ifdef _WIN32
  HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32)};
  ASSERT_TRUE(::SetFileTime(file, nullptr, nullptr, &time));
  ::CloseHandle(file);
#else
  unzip::Ticks sinceUnix = ticks - unzip::kUnixEpochSeconds * unzip::kTicksPerSecond;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = sinceUnix / unzip::kTicksPerSecond;
  times[0].tv_nsec = times[1].tv_nsec = (sinceUnix % unzip::kTicksPerSecond) * 100;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
#endif
}

unzip::Ticks Modified(const fs::path& path) {
#ifdef _WIN32
  WIN32_FILE_ATTRIBUTE_DATA data{};
  EXPECT_TRUE(::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) << Utf8(path);
  return static_cast<unzip::Ticks>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                   data.ftLastWriteTime.dwLowDateTime);
#else
  struct stat st{};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << Utf8(path);
  return UnixTicks(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 100;
#endif
}

void ExtractTest::SetUp() {
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  root_ = fs::temp_directory_path() /
          ("unzip-" + std::string(info->name()).substr(0, 40) + "-" +
           std::to_string(counter++) + "-" +
           std::to_string(std::hash<std::string>{}(info->test_suite_name()) % 100000));
  fs::remove_all(root_);
  fs::create_directories(root_);
}

void ExtractTest::TearDown() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

unzip::ExtractResult ExtractTest::Extract(const std::string& archiveBytes,
                                          unzip::ExtractOptions options) {
  fs::path archive = root_ / "archive.zip";
  testzip::WriteBytes(archive, archiveBytes);
  return unzip::ExtractArchive(Utf8(archive), Utf8(target()), options, NativeFileSystem());
}

std::set<std::string> ExtractTest::Tree() const {
  std::set<std::string> names;
  for (const auto& item : fs::recursive_directory_iterator(root_)) {
    std::u8string generic = fs::relative(item.path(), root_).generic_u8string();
    std::string relative(generic.begin(), generic.end());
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
  fs::create_directories(path.parent_path());
  testzip::WriteBytes(path, content);
}
