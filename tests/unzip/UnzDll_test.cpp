// UNZDLL.DLL through its C interface, loaded as the installer loads it: results and
// problems come back as data, a broken request is refused, and a failure inside comes back
// as the fault status instead of an exception.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/common/TestEnv.h"
#include "tests/support/ZipBuilder.h"
#include "unzip/UnzDll.h"

namespace {

class Library {
 public:
  explicit Library(const std::string& path)
      : module_(::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {}
  ~Library() {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }
  explicit operator bool() const { return module_ != nullptr; }
  int32_t Exec(UnzDllRequest* request) const {
    return reinterpret_cast<UnzDllExecFunction>(
        reinterpret_cast<void*>(::GetProcAddress(module_, "UnzDllExec")))(request);
  }
  uint32_t Version() const {
    return reinterpret_cast<GetUnzDllVersionFunction>(
        reinterpret_cast<void*>(::GetProcAddress(module_, "GetUnzDllVersion")))();
  }

 private:
  HMODULE module_;
};

std::wstring Wide(const std::string& ansi) {
  std::wstring out(ansi.size(), L'\0');
  out.resize(::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                   out.data(), static_cast<int>(out.size())));
  return out;
}

class UnzDllTest : public ::testing::Test {
 protected:
  UnzDllRequest Request(uint32_t capacity = 0) {
    problems_.assign(capacity, UnzDllProblem{});
    UnzDllRequest r{};
    r.structSize = sizeof r;
    r.interfaceVersion = UNZDLL_INTERFACE_VERSION;
    archive_ = Wide(dir_ / "a.zip");
    target_ = Wide(dir_ / "out");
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
      {"struct size", [](UnzDllRequest& r) { r.structSize = sizeof r - 4; }},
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

TEST_F(UnzDllTest, AFailureInsideIsTheFaultStatus) {
  Library faulty(testenv::BinDir() + "faulty\\UNZDLL.DLL");
  ASSERT_TRUE(faulty);
  testzip::ZipBuilder().AddFile("a.txt", "a").WriteTo(dir_ / "a.zip");
  UnzDllRequest request = Request();
  EXPECT_EQ(faulty.Exec(&request), UNZDLL_FAULT);
  EXPECT_STREQ(request.message, "abort exception: injected fault");
  EXPECT_EQ(request.filesWritten, 0u);
}

}  // namespace
