// UNZDLL.DLL through its C interface, loaded as the installer loads it: results and
// problems come back as data, a broken request is refused, and a failure inside comes back
// as the fault status instead of an exception.

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "tests/common/TestEnv.h"
#include "testsupport/ZipBuilder.h"
#include "unzip/UnzDll.h"
#include "winlib/Owner.h"
#include "winlib/Wide.h"

namespace {

class Library {
 public:
  explicit Library(const std::string& path)
      : module_(::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {}
  explicit operator bool() const { return static_cast<bool>(module_); }
  int32_t Exec(UnzDllRequest* request) const {
    return reinterpret_cast<UnzDllExecFunction>(
        reinterpret_cast<void*>(::GetProcAddress(module_.get(), "UnzDllExec")))(request);
  }
  uint32_t Version() const {
    return reinterpret_cast<GetUnzDllVersionFunction>(
        reinterpret_cast<void*>(::GetProcAddress(module_.get(), "GetUnzDllVersion")))();
  }

 private:
  winlib::Module module_;
};

class UnzDllTest : public ::testing::Test {
 protected:
  UnzDllRequest Request(uint32_t capacity = 0) {
    problems_.assign(capacity, UnzDllProblem{});
    UnzDllRequest r{};
    r.structSize = sizeof r;
    r.interfaceVersion = UNZDLL_INTERFACE_VERSION;
    archive_ = winlib::ToWide(dir_ / "a.zip");
    target_ = winlib::ToWide(dir_ / "out");
    r.archivePath = archive_.c_str();
    r.targetFolder = target_.c_str();
    r.options = UNZDLL_DIRNAMES | UNZDLL_OVERWRITE;
    r.problems = capacity ? problems_.data() : nullptr;
    r.problemCapacity = capacity;
    return r;
  }
  testenv::TempDir dir_{"unzdll"};
  Library real_{testenv::BinDir() + "UNZDLL.DLL"};
  std::vector<UnzDllProblem> problems_;
  std::wstring archive_, target_;
};

TEST_F(UnzDllTest, CountsAndProblemsComeBackAsData) {
  ASSERT_TRUE(real_);
  EXPECT_EQ(real_.Version() >> 16, UNZDLL_INTERFACE_VERSION);
  testzip::ZipBuilder zip;
  zip.AddDirectory("Data/").AddFile("Data/a.txt", "a").AddFile("b.txt", "b");
  zip.AddFile("../up.txt", "x").AddFile("C:\\abs.txt", "x").AddFile("nul.txt", "x");
  zip.AddFile(std::string(700, 'n') + "/..", "x");  // a problem text longer than its field
  zip.WriteTo(dir_ / "a.zip");

  UnzDllRequest request = Request(2);
  EXPECT_EQ(real_.Exec(&request), UNZDLL_NOT_ALL_WRITTEN);
  EXPECT_EQ(request.filesWritten, 2u);
  EXPECT_EQ(request.bytesWritten, 2u);
  EXPECT_EQ(request.foldersMade, 1u);
  EXPECT_EQ(request.problemCount, 4u);
  EXPECT_EQ(problems_[0].index, 3u);
  EXPECT_STREQ(problems_[0].text, "../up.txt: unsafe name ('..' in path)");
  EXPECT_EQ(problems_[1].index, 4u);
  EXPECT_EQ(testenv::ReadFile(dir_ / "out\\Data\\a.txt"), "a");

  UnzDllRequest wide = Request(4);
  real_.Exec(&wide);
  EXPECT_EQ(std::strlen(problems_[3].text), UNZDLL_TEXT_SIZE - 1u);
}

TEST_F(UnzDllTest, RefusedArchiveSaysWhy) {
  testenv::WriteFile(dir_ / "a.zip", "not an archive at all");
  UnzDllRequest request = Request();
  EXPECT_EQ(real_.Exec(&request), UNZDLL_REFUSED);
  EXPECT_EQ(request.filesWritten, 0u);
  EXPECT_STREQ(request.message, "not a ZIP archive (no end of central directory record)");
  EXPECT_FALSE(testenv::FolderExists(dir_ / "out"));
}

TEST_F(UnzDllTest, RequestsThatBreakTheContractAreRefused) {
  testzip::ZipBuilder().AddFile("a.txt", "a").WriteTo(dir_ / "a.zip");
  struct {
    const char* name;
    void (*breakIt)(UnzDllRequest&);
  } cases[] = {
      {"struct size below the first release's",
       [](UnzDllRequest& r) { r.structSize = UNZDLL_REQUEST_SIZE_0 - 4; }},
      {"interface version", [](UnzDllRequest& r) { r.interfaceVersion = 99; }},
      {"no archive path", [](UnzDllRequest& r) { r.archivePath = nullptr; }},
      {"no target", [](UnzDllRequest& r) { r.targetFolder = nullptr; }},
      {"unknown option", [](UnzDllRequest& r) { r.options |= 0x100; }},
      {"capacity without room", [](UnzDllRequest& r) { r.problemCapacity = 3; r.problems = nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UnzDllRequest request = Request();
    c.breakIt(request);
    EXPECT_EQ(real_.Exec(&request), UNZDLL_BAD_REQUEST);
  }
  EXPECT_EQ(real_.Exec(nullptr), UNZDLL_BAD_REQUEST);
  EXPECT_FALSE(testenv::FolderExists(dir_ / "out"));
}

// A caller built for the first release sends the shorter request: it still works, and the
// library reads and writes nothing past its end (here bytes that would make a thread count
// and a progress function that must never be called).
TEST_F(UnzDllTest, FirstReleaseRequestStillWorks) {
  EXPECT_GE(real_.Version() & 0xFFFF, 1u);
  testzip::ZipBuilder().AddFile("Data/a.txt", "a").AddFile("b.txt", "b").WriteTo(dir_ / "a.zip");
  UnzDllRequest request = Request();
  request.structSize = UNZDLL_REQUEST_SIZE_0;
  auto* past = reinterpret_cast<unsigned char*>(&request) + UNZDLL_REQUEST_SIZE_0;
  const size_t pastSize = sizeof request - UNZDLL_REQUEST_SIZE_0;
  std::memset(past, 0xA5, pastSize);
  EXPECT_EQ(real_.Exec(&request), UNZDLL_OK);
  EXPECT_EQ(request.filesWritten, 2u);
  EXPECT_EQ(testenv::ReadFile(dir_ / "out\\Data\\a.txt"), "a");
  for (size_t i = 0; i < pastSize; ++i) EXPECT_EQ(past[i], 0xA5) << "byte " << i;
}

// A first-release request placed so that it ends where the caller's memory ends: the page
// after it may not be touched. A touch there is recorded, and then let through, so that a
// library that reads a field past the caller's size is seen even when what it reads would not
// change its result (a thread count), and the test program goes on to say so.
class RequestAtEndOfMemory {
 public:
  RequestAtEndOfMemory() {
    SYSTEM_INFO system;
    ::GetSystemInfo(&system);
    page_ = system.dwPageSize;
    base_ = static_cast<unsigned char*>(
        ::VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    if (base_ == nullptr || !::VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old)) {
      ADD_FAILURE() << "no page to end the request at";
      return;
    }
    beyond_ = base_ + page_;
    handler_ = ::AddVectoredExceptionHandler(1, &Touched);
  }
  ~RequestAtEndOfMemory() {
    if (handler_ != nullptr) ::RemoveVectoredExceptionHandler(handler_);
    if (base_ != nullptr) ::VirtualFree(base_, 0, MEM_RELEASE);
    beyond_ = nullptr;
  }
  // A copy of the first UNZDLL_REQUEST_SIZE_0 bytes of Request, which end at the page's end.
  UnzDllRequest* Place(const UnzDllRequest& request) {
    auto* at = reinterpret_cast<UnzDllRequest*>(beyond_ - UNZDLL_REQUEST_SIZE_0);
    std::memcpy(static_cast<void*>(at), &request, UNZDLL_REQUEST_SIZE_0);
    at->structSize = UNZDLL_REQUEST_SIZE_0;
    return at;
  }
  // The offset past the request of the first byte touched, or -1.
  static long FirstTouch() { return touched_; }

 private:
  static LONG CALLBACK Touched(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record.NumberParameters < 2 ||
        beyond_ == nullptr) {
      return EXCEPTION_CONTINUE_SEARCH;
    }
    auto address = reinterpret_cast<unsigned char*>(record.ExceptionInformation[1]);
    if (address < beyond_ || address >= beyond_ + page_) return EXCEPTION_CONTINUE_SEARCH;
    if (touched_ < 0) touched_ = static_cast<long>(address - beyond_);
    DWORD old = 0;
    ::VirtualProtect(beyond_, page_, PAGE_READWRITE, &old);
    return EXCEPTION_CONTINUE_EXECUTION;
  }

  unsigned char* base_ = nullptr;
  void* handler_ = nullptr;
  static inline unsigned char* beyond_ = nullptr;
  static inline DWORD page_ = 0;
  static inline long touched_ = -1;
};

// The same caller, with its request at the very end of its memory: the library reads nothing
// past it either.
TEST_F(UnzDllTest, FirstReleaseRequestIsNotReadPastItsEnd) {
  testzip::ZipBuilder().AddFile("Data/a.txt", "a").AddFile("b.txt", "b").WriteTo(dir_ / "a.zip");
  RequestAtEndOfMemory memory;
  UnzDllRequest* request = memory.Place(Request());
  EXPECT_EQ(real_.Exec(request), UNZDLL_OK);
  EXPECT_EQ(RequestAtEndOfMemory::FirstTouch(), -1) << "byte touched past the request";
  EXPECT_EQ(request->filesWritten, 2u);
  EXPECT_EQ(testenv::ReadFile(dir_ / "out\\Data\\a.txt"), "a");
}

// What a progress function sees, from whichever thread calls it.
struct ProgressSeen {
  std::mutex mutex;
  std::vector<std::pair<uint32_t, uint64_t>> calls;  // entries done, bytes done
  uint32_t entriesTotal = 0;
  uint64_t bytesTotal = 0;
  std::atomic<int> inside{0};
  bool overlapped = false;
  std::atomic<bool> returned{false};
  bool afterReturn = false;

  static void UNZDLL_CALL Record(void* context, uint32_t entriesDone, uint32_t entriesTotal,
                                 uint64_t bytesDone, uint64_t bytesTotal) {
    auto* seen = static_cast<ProgressSeen*>(context);
    if (seen->inside.fetch_add(1) != 0) seen->overlapped = true;
    {
      std::lock_guard<std::mutex> lock(seen->mutex);
      if (seen->returned) seen->afterReturn = true;
      seen->calls.emplace_back(entriesDone, bytesDone);
      seen->entriesTotal = entriesTotal;
      seen->bytesTotal = bytesTotal;
    }
    ::Sleep(0);  // lets another thread in, were the library to allow two calls at once
    seen->inside.fetch_sub(1);
  }
};

TEST_F(UnzDllTest, ProgressCountsUpToTheTotalOnAnyThreadCount) {
  testzip::ZipBuilder zip;
  uint64_t bytes = 0;
  for (int i = 0; i < 200; ++i) {
    std::string content(static_cast<size_t>(i * 13), 'x');
    bytes += content.size();
    zip.AddFile("d" + std::to_string(i % 5) + "/f" + std::to_string(i), content);
  }
  zip.AddFile("../refused.txt", "xyz");
  bytes += 3;
  zip.WriteTo(dir_ / "a.zip");
  // The largest count is as good as any: the library makes no more threads than it can use.
  for (uint32_t threads : {0u, 1u, 4u, UINT32_MAX}) {
    SCOPED_TRACE(threads);
    ProgressSeen seen;
    UnzDllRequest request = Request(1);
    request.threads = threads;
    request.progress = &ProgressSeen::Record;
    request.progressContext = &seen;
    EXPECT_EQ(real_.Exec(&request), UNZDLL_NOT_ALL_WRITTEN);
    seen.returned = true;
    EXPECT_EQ(request.filesWritten, 200u);
    EXPECT_EQ(seen.entriesTotal, 201u);
    EXPECT_EQ(seen.bytesTotal, bytes);
    ASSERT_EQ(seen.calls.size(), 202u);  // nothing done, then once per entry
    EXPECT_EQ(seen.calls.front(), (std::pair<uint32_t, uint64_t>{0, 0}));
    EXPECT_EQ(seen.calls.back(), (std::pair<uint32_t, uint64_t>{201, bytes}));
    for (size_t i = 1; i < seen.calls.size(); ++i) {
      EXPECT_EQ(seen.calls[i].first, seen.calls[i - 1].first + 1);
      EXPECT_GE(seen.calls[i].second, seen.calls[i - 1].second);
    }
    EXPECT_FALSE(seen.overlapped);
    ::Sleep(50);
    EXPECT_FALSE(seen.afterReturn);
  }
}

// The names of Folder's entries that a temporary file or a staging folder would have.
std::vector<std::string> TemporaryNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    std::string name = item.path().filename().string();
    if (name.starts_with("~unz")) names.push_back(name + (item.is_directory() ? "/" : ""));
  }
  return names;
}

// What a large folder holds of that kind when its hundredth file is done.
struct StagingSeen {
  std::filesystem::path big;
  std::vector<std::string> midway;
  static void UNZDLL_CALL Record(void* context, uint32_t done, uint32_t, uint64_t, uint64_t) {
    auto* seen = static_cast<StagingSeen*>(context);
    if (done == 100) seen->midway = TemporaryNames(seen->big);
  }
};

// Past a folder's first few files the library makes their temporary files in a staging folder
// inside it: there while the folder fills, gone with everything in it when the extraction ends,
// and the files are where the archive puts them.
TEST_F(UnzDllTest, ALargeFolderFillsThroughAStagingFolderThatGoesAfterwards) {
  testzip::ZipBuilder zip;
  for (int i = 0; i < 120; ++i) zip.AddFile("Big/f" + std::to_string(i), std::to_string(i));
  zip.AddFile("top.txt", "top");
  zip.WriteTo(dir_ / "a.zip");
  StagingSeen seen{dir_ / "out\\Big", {}};
  UnzDllRequest request = Request();
  request.threads = 1;
  request.progress = &StagingSeen::Record;
  request.progressContext = &seen;
  ASSERT_EQ(real_.Exec(&request), UNZDLL_OK);
  EXPECT_EQ(request.filesWritten, 121u);
  ASSERT_EQ(seen.midway.size(), 1u);
  EXPECT_TRUE(seen.midway[0].ends_with(".tmp/")) << seen.midway[0];
  EXPECT_EQ(TemporaryNames(seen.big), std::vector<std::string>{});
  EXPECT_EQ(TemporaryNames(dir_ / "out"), std::vector<std::string>{});
  size_t files = 0;
  for (const auto& item : std::filesystem::directory_iterator(seen.big)) {
    std::string name = item.path().filename().string();
    EXPECT_EQ(testenv::ReadFile(item.path().string()), name.substr(1)) << name;
    ++files;
  }
  EXPECT_EQ(files, 120u);
}

TEST_F(UnzDllTest, AFailureInsideIsTheFaultStatus) {
  Library faulty(testenv::BinDir() + "faulty\\UNZDLL.DLL");
  ASSERT_TRUE(faulty);
  testzip::ZipBuilder().AddFile("a.txt", "a").AddFile("b.txt", "b").AddFile("c.txt", "c")
      .WriteTo(dir_ / "a.zip");
  // On one thread the fault comes from the caller's own; on four, from a worker.
  for (uint32_t threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    UnzDllRequest request = Request();
    request.threads = threads;
    EXPECT_EQ(faulty.Exec(&request), UNZDLL_FAULT);
    EXPECT_STREQ(request.message, "abort exception: injected fault");
    EXPECT_EQ(request.filesWritten, 0u);
  }
}

}  // namespace
