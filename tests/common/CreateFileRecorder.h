#pragma once
// Records every CreateFileW call this program makes while the recorder lives, by pointing the
// program's import of CreateFileW at a recorder. Wine opens what a Unix link leads to whatever
// the flags, and opens a drive's root for "\\?\C:" as for "\\?\C:\", so what a piece of code
// asks the system to open cannot always be seen on the disk, only in the call.

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace testenv {

class CreateFileRecorder {
 public:
  CreateFileRecorder();
  ~CreateFileRecorder();
  CreateFileRecorder(const CreateFileRecorder&) = delete;
  CreateFileRecorder& operator=(const CreateFileRecorder&) = delete;

  // The flags of the opens of Path (letter case aside), in the order they were made.
  static std::vector<DWORD> FlagsOf(const std::string& path);
  // The names of every open recorded, exactly as they were given, in order.
  static std::vector<std::wstring> Names();

 private:
  using CreateFileFunction = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD,
                                             DWORD, HANDLE);
  static HANDLE WINAPI Record(LPCWSTR name, DWORD access, DWORD share,
                              LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                              HANDLE templateFile);
  void Set(ULONG_PTR function);

  ULONG_PTR* slot_ = nullptr;
  static inline CreateFileFunction real_ = nullptr;
  static inline std::vector<std::pair<std::wstring, DWORD>> opens_;
};

}  // namespace testenv
