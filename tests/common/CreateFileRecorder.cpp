#include "tests/common/CreateFileRecorder.h"

#include <gtest/gtest.h>

#include "winlib/Wide.h"

namespace testenv {

CreateFileRecorder::CreateFileRecorder() {
  opens_.clear();
  real_ = reinterpret_cast<CreateFileFunction>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "CreateFileW")));
  auto* image = reinterpret_cast<BYTE*>(::GetModuleHandleA(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(image);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(image + imports.VirtualAddress);
  for (; imports.VirtualAddress != 0 && library->Name != 0 && slot_ == nullptr; ++library) {
    auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(image + library->FirstThunk);
    for (; thunk->u1.Function != 0; ++thunk) {
      if (thunk->u1.Function == reinterpret_cast<ULONG_PTR>(real_)) {
        slot_ = &thunk->u1.Function;
        break;
      }
    }
  }
  if (slot_ == nullptr) {
    ADD_FAILURE() << "no import of CreateFileW in this program";
    return;
  }
  Set(reinterpret_cast<ULONG_PTR>(&Record));
}

CreateFileRecorder::~CreateFileRecorder() {
  if (slot_ != nullptr) Set(reinterpret_cast<ULONG_PTR>(real_));
}

std::vector<DWORD> CreateFileRecorder::FlagsOf(const std::string& path) {
  std::vector<DWORD> flags;
  for (const auto& [name, value] : opens_) {
    if (_wcsicmp(name.c_str(), winlib::ToWide(path).c_str()) == 0) flags.push_back(value);
  }
  return flags;
}

std::vector<std::wstring> CreateFileRecorder::Names() {
  std::vector<std::wstring> names;
  for (const auto& open : opens_) names.push_back(open.first);
  return names;
}

HANDLE WINAPI CreateFileRecorder::Record(LPCWSTR name, DWORD access, DWORD share,
                                         LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                         DWORD flags, HANDLE templateFile) {
  opens_.emplace_back(name ? name : L"", flags);
  return real_(name, access, share, security, disposition, flags, templateFile);
}

void CreateFileRecorder::Set(ULONG_PTR function) {
  DWORD old = 0;
  ::VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &old);
  *slot_ = function;
  ::VirtualProtect(slot_, sizeof *slot_, old, &old);
}

}  // namespace testenv
