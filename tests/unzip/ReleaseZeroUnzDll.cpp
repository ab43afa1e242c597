// UNZDLL.DLL as its first release was, for the installer's component: it says it is release
// 0 and takes nothing but the first release's request, refusing a larger one as a library
// that knows no later fields must. The work itself it hands to the current library, copied
// beside it as UnzDllCurrent.dll, so a caller sees what the engine does with such a request.

#include <windows.h>

#include <string>

#include "unzip/UnzDll.h"
#include "winlib/Owner.h"

namespace {

// The current library, by full path from this one's folder.
winlib::Module LoadCurrent() {
  HMODULE self = nullptr;
  if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&LoadCurrent), &self)) {
    return winlib::Module();
  }
  wchar_t path[MAX_PATH];
  DWORD length = ::GetModuleFileNameW(self, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return winlib::Module();
  std::wstring file(path, length);
  file.resize(file.find_last_of(L'\\') + 1);
  file += L"UnzDllCurrent.dll";
  return winlib::Module(::LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

}  // namespace

extern "C" __declspec(dllexport) int32_t UNZDLL_CALL UnzDllExec(UnzDllRequest* request) {
  if (request == nullptr || request->structSize != UNZDLL_REQUEST_SIZE_0) return UNZDLL_BAD_REQUEST;
  winlib::Module current = LoadCurrent();
  auto exec = current ? reinterpret_cast<UnzDllExecFunction>(reinterpret_cast<void*>(
                            ::GetProcAddress(current.get(), "UnzDllExec")))
                      : nullptr;
  return exec ? exec(request) : UNZDLL_FAULT;
}

extern "C" __declspec(dllexport) uint32_t UNZDLL_CALL GetUnzDllVersion(void) {
  return UNZDLL_INTERFACE_VERSION << 16;
}
