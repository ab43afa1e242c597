#pragma once
// A native call of ntdll, looked up there rather than imported: ntdll is in every process, and
// looking its calls up keeps the programs and UNZDLL.DLL importing only what the loader takes
// from the system folder. Null when the call is not there.

#include <windows.h>

namespace winlib {

template <typename Call>
Call NtdllCall(const char* name) {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll ? reinterpret_cast<Call>(reinterpret_cast<void*>(::GetProcAddress(ntdll, name)))
               : nullptr;
}

}  // namespace winlib
