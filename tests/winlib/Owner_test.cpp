// The owner of Windows resources: a failed call leaves an owner empty whichever of the two
// "no handle" values the call gives, and closing keeps the last error that a caller is about
// to report.
#include "winlib/Owner.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

using winlib::FileHandle;
using winlib::Handle;

// A resource whose closing fails with an error of its own, as a close may.
struct ClobberingTraits {
  using Type = int;
  static Type Invalid() { return 0; }
  static void Close(Type) { ::SetLastError(ERROR_INVALID_HANDLE); }
};
using Clobbering = winlib::Owner<ClobberingTraits>;

TEST(OwnerTest, ClosingKeepsTheLastError) {
  const struct {
    const char* name;
    void (*close)(Clobbering&);
  } cases[] = {
      {"reset", [](Clobbering& owner) { owner.reset(); }},
      {"reset to another", [](Clobbering& owner) { owner.reset(2); }},
      {"assigned over", [](Clobbering& owner) { owner = Clobbering(3); }},
      {"destroyed", [](Clobbering& owner) { Clobbering gone(std::move(owner)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clobbering owner(1);
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    c.close(owner);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
}

TEST(OwnerTest, EitherNoHandleValueLeavesAHandleOwnerEmpty) {
  const wchar_t* missing = L"C:\\no such folder\\no such file";
  const struct {
    const char* name;
    HANDLE (*open)(const wchar_t*);
  } calls[] = {
      {"CreateFile, which fails with INVALID_HANDLE_VALUE",
       [](const wchar_t* path) {
         return ::CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
       }},
      {"OpenEvent, which fails with null",
       [](const wchar_t* path) { return ::OpenEventW(SYNCHRONIZE, FALSE, path); }},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Handle(c.open(missing)));
    EXPECT_FALSE(FileHandle(c.open(missing)));
  }
  // What an empty one hands out is its own kind's "no handle".
  EXPECT_EQ(Handle().get(), nullptr);
  EXPECT_EQ(FileHandle().get(), INVALID_HANDLE_VALUE);

  Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(event);
  HANDLE raw = event.get();
  EXPECT_EQ(event.release(), raw);
  EXPECT_FALSE(event);
  EXPECT_TRUE(::CloseHandle(raw)) << "release did not close it";
}

}  // namespace
