#include "winlib/InFolder.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "winlib/NtdllCall.h"

namespace winlib {
namespace {

struct Native {
  using CreateFile = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                                      PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
  using SetInformation = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG,
                                          FILE_INFORMATION_CLASS);
  using ToDosError = ULONG(NTAPI*)(NTSTATUS);
  CreateFile createFile = nullptr;
  SetInformation setInformationFile = nullptr;
  ToDosError statusToDosError = nullptr;
};

const Native& NativeCalls() {
  static const Native native = [] {
    Native n;
    n.createFile = NtdllCall<Native::CreateFile>("NtCreateFile");
    n.setInformationFile = NtdllCall<Native::SetInformation>("NtSetInformationFile");
    n.statusToDosError = NtdllCall<Native::ToDosError>("RtlNtStatusToDosError");
    return n;
  }();
  return native;
}

}  // namespace

NTSTATUS OpenInFolder(HANDLE folder, const std::wstring& name, ACCESS_MASK access, DWORD share,
                      ULONG disposition, ULONG options, FileHandle* opened) {
  UNICODE_STRING unicode{static_cast<USHORT>(name.size() * sizeof(WCHAR)),
                         static_cast<USHORT>(name.size() * sizeof(WCHAR)),
                         const_cast<PWSTR>(name.c_str())};
  OBJECT_ATTRIBUTES attributes{sizeof attributes, folder, &unicode, OBJ_CASE_INSENSITIVE, nullptr,
                               nullptr};
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  NTSTATUS status = NativeCalls().createFile(
      &handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
      disposition, options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (status >= 0) opened->reset(handle);
  return status;
}

NTSTATUS RenameInFolder(HANDLE file, HANDLE folder, const std::wstring& name, bool replace) {
  // FILE_RENAME_INFORMATION: the flag, the folder the name is relative to, the name's length in
  // bytes and the name.
  struct Header {
    BOOLEAN replaceIfExists;
    HANDLE rootDirectory;
    ULONG fileNameLength;
    WCHAR fileName[1];
  };
  const std::size_t nameBytes = name.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(offsetof(Header, fileName) + nameBytes + sizeof(wchar_t));
  Header header{};
  header.replaceIfExists = replace ? TRUE : FALSE;
  header.rootDirectory = folder;
  header.fileNameLength = static_cast<ULONG>(nameBytes);
  std::memcpy(buffer.data(), &header, offsetof(Header, fileName));
  std::memcpy(buffer.data() + offsetof(Header, fileName), name.data(), nameBytes);
  IO_STATUS_BLOCK io{};
  return NativeCalls().setInformationFile(file, &io, buffer.data(),
                                          static_cast<ULONG>(buffer.size()), FileRenameInformation);
}

NTSTATUS ReplaceInFolder(HANDLE file, HANDLE folder, const std::wstring& name,
                         const std::function<void()>& afterRefusal) {
  constexpr NTSTATUS kAccessDenied = static_cast<NTSTATUS>(0xC0000022);
  constexpr NTSTATUS kSharingViolation = static_cast<NTSTATUS>(0xC0000043);
  constexpr DWORD kPatienceMs = 2000;
  const DWORD start = ::GetTickCount();
  for (DWORD pause = 0;; pause = 1) {
    NTSTATUS status = RenameInFolder(file, folder, name, true);
    if ((status != kAccessDenied && status != kSharingViolation) ||
        ::GetTickCount() - start >= kPatienceMs) {
      return status;
    }
    if (afterRefusal) afterRefusal();
    ::Sleep(pause);  // 0 gives the processor up once
  }
}

DWORD DosErrorOf(NTSTATUS status) { return NativeCalls().statusToDosError(status); }

}  // namespace winlib
