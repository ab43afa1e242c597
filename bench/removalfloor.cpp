// The floor for removing a tree under Wine: a plain FindFirstFileW/DeleteFileW/
// RemoveDirectoryW loop, bottom-up, with the read-only mark cleared (SetFileAttributesW)
// where the listing shows it. A removal that checks what it deletes cannot go faster than this
// in the same prefix.
//   removalfloor.exe FOLDER [plain | safe | handles]
// "safe" removes the tree with the calls a removal needs to know that it deletes each entry
// itself and not what a link leads to: every folder is opened relative to its parent's handle
// and listed through its own handle; every entry is opened relative to that folder handle as
// itself (FILE_OPEN_REPARSE_POINT), the name the system holds for the open entry is compared
// with the folder's name and the entry's (under Wine a link to a file opens as its target,
// and the name shows it), and the entry is deleted through its handle. "handles" is the same
// without the name check: the cost of the check is the difference.
// Prints the seconds from the start to the removal of FOLDER itself; exits with 1 when
// something stayed.
#include <windows.h>
#include <winternl.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "winlib/HandleDeletion.h"

namespace {

int failed = 0;

// The plain loop.
void RemovePlain(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!std::wcscmp(data.cFileName, L".") || !std::wcscmp(data.cFileName, L"..")) continue;
      std::wstring path = folder + L"\\" + data.cFileName;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        ::SetFileAttributesW(path.c_str(), data.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
      }
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemovePlain(path);
      } else if (!::DeleteFileW(path.c_str())) {
        ++failed;
      }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
  }
  if (!::RemoveDirectoryW(folder.c_str())) ++failed;
}

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE OpenRelative(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG options) {
  UNICODE_STRING unicode{static_cast<USHORT>(name.size() * 2),
                         static_cast<USHORT>(name.size() * 2), const_cast<PWSTR>(name.c_str())};
  OBJECT_ATTRIBUTES attributes{sizeof attributes, folder, &unicode, OBJ_CASE_INSENSITIVE,
                               nullptr, nullptr};
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  NTSTATUS status = ::NtOpenFile(&handle, access | SYNCHRONIZE, &attributes, &io, kShareAll,
                                 options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT);
  return status >= 0 ? handle : nullptr;
}

// The name the system holds for the open entry (NtQueryObject: one round trip to wineserver,
// where FileNameInformation first fetches the file's Unix descriptor).
std::wstring HeldName(HANDLE handle) {
  alignas(UNICODE_STRING) char buffer[sizeof(UNICODE_STRING) + 2 * 1024 * sizeof(WCHAR)];
  ULONG length = 0;
  if (::NtQueryObject(handle, ObjectNameInformation, buffer, sizeof buffer, &length) < 0) {
    return {};
  }
  const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer);
  return std::wstring(name->Buffer, name->Length / sizeof(WCHAR));
}

bool checkNames = true;

// Removes what the open Folder holds, whose held name is Name.
void RemoveContents(HANDLE folder, const std::wstring& name) {
  std::vector<unsigned char> buffer(64 * 1024);
  FILE_INFO_BY_HANDLE_CLASS listing = FileIdBothDirectoryRestartInfo;
  while (::GetFileInformationByHandleEx(folder, listing, buffer.data(),
                                        static_cast<DWORD>(buffer.size()))) {
    listing = FileIdBothDirectoryInfo;
    for (size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
      std::wstring entryName(entry->FileName, entry->FileNameLength / sizeof(WCHAR));
      DWORD attributes = entry->FileAttributes;
      if (entryName != L"." && entryName != L"..") {
        bool folderEntry = (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        HANDLE handle = OpenRelative(
            folder, entryName, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES |
                                   (folderEntry ? FILE_LIST_DIRECTORY : 0),
            folderEntry ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE);
        std::wstring held = name + L"\\" + entryName;
        if (!handle || (checkNames && HeldName(handle) != held)) {
          ++failed;
        } else {
          if (folderEntry) RemoveContents(handle, held);
          if (!winlib::DeleteThroughHandle(handle, attributes)) ++failed;
        }
        if (handle) ::CloseHandle(handle);
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
}

void RemoveSafely(const std::wstring& path) {
  HANDLE folder = ::CreateFileW(path.c_str(), DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    ++failed;
    return;
  }
  RemoveContents(folder, HeldName(folder));
  if (!winlib::DeleteThroughHandle(folder, 0)) ++failed;
  ::CloseHandle(folder);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: removalfloor FOLDER [plain | safe | handles]\n");
    return 2;
  }
  std::wstring mode = argc > 2 ? argv[2] : L"plain";
  LARGE_INTEGER frequency, start, end;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  if (mode == L"plain") {
    RemovePlain(argv[1]);
  } else if (mode == L"safe" || mode == L"handles") {
    checkNames = mode == L"safe";
    RemoveSafely(argv[1]);
  } else {
    return 2;
  }
  ::QueryPerformanceCounter(&end);
  std::printf("%.3f\n", static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
  if (failed != 0) {
    std::fprintf(stderr, "%d entries stayed\n", failed);
    return 1;
  }
  return 0;
}
