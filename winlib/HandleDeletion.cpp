#include "winlib/HandleDeletion.h"

namespace winlib {
namespace {

bool SetAttributes(HANDLE handle, DWORD attributes) {
  FILE_BASIC_INFO basic{};  // zero times: left as they are
  basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

}  // namespace

bool DeleteThroughHandle(HANDLE handle, DWORD attributes) {
  bool readOnly = attributes & FILE_ATTRIBUTE_READONLY;
  if (readOnly) SetAttributes(handle, attributes & ~FILE_ATTRIBUTE_READONLY);
  FILE_DISPOSITION_INFO disposition{TRUE};
  bool marked = ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                             sizeof disposition) != FALSE;
  DWORD error = ::GetLastError();
  // The attributes belong to the file, not to the name: a hard link's other names would keep
  // the cleared mark. The system refuses the mark for deletion only while the file is
  // read-only; once marked, the name goes when the last handle closes whatever the attributes
  // say then (on Windows, and under Wine, which unlinks the Unix name then).
  if (readOnly) SetAttributes(handle, attributes);
  ::SetLastError(error);
  return marked;
}

}  // namespace winlib
