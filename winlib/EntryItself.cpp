#include "winlib/EntryItself.h"

#include <winternl.h>

#include <optional>

#include "winlib/NtdllCall.h"

namespace winlib {
namespace {

using QueryObject = NTSTATUS(NTAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);

QueryObject NtQueryObjectCall() {
  static const QueryObject call = NtdllCall<QueryObject>("NtQueryObject");
  return call;
}

}  // namespace

// One call that the system answers from the open handle: FileNameInformation would tell the
// same under Wine but fetches the file's Unix descriptor first, GetFinalPathNameByHandleW asks
// the mount manager for the drive as well. Under Wine a removal costs a few wineserver round
// trips per file, so the name is read this way for every file of a folder being emptied.
std::wstring HeldName(HANDLE handle) {
  alignas(UNICODE_STRING) BYTE buffer[sizeof(UNICODE_STRING) + 2 * 32768];
  ULONG length = 0;
  QueryObject query = NtQueryObjectCall();
  if (!query || query(handle, ObjectNameInformation, buffer, sizeof buffer, &length) < 0) return {};
  const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer);
  return std::wstring(name->Buffer, name->Length / sizeof(WCHAR));
}

bool ListFolder(HANDLE handle, std::vector<ListedEntry>* entries) {
  alignas(LONGLONG) BYTE buffer[64 * 1024];
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (::GetFileInformationByHandleEx(handle, kind, buffer, sizeof buffer)) {
    kind = FileIdBothDirectoryInfo;
    for (BYTE* at = buffer;;) {
      auto* entry = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(at);
      std::wstring name(entry->FileName, entry->FileNameLength / sizeof(WCHAR));
      if (name != L"." && name != L"..")
        entries->push_back({std::move(name), entry->FileAttributes});
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  return ::GetLastError() == ERROR_NO_MORE_FILES;
}

bool IsListedEntry(HANDLE entry, const ListingFolder& folder, const std::wstring& listed) {
  // The held names are the disk's spelling under Wine (what the handle reached, links
  // resolved) and the opener's on Windows, where an entry opened relative to the folder's
  // handle by its listed name holds the folder's name and that name. Equal, the entry is the
  // one listed; a difference, even in letter case alone, may be a link's target or a twin, and
  // the final path decides, so an entry is never taken for itself on a looser comparison.
  if (!folder.heldName.empty() && !listed.empty()) {
    const std::wstring& in = folder.heldName;
    std::wstring held = HeldName(entry);
    bool separated = in.back() == L'\\';
    if (held.size() == in.size() + !separated + listed.size() && held.starts_with(in) &&
        (separated || held[in.size()] == L'\\') && held.ends_with(listed)) {
      return true;
    }
  }
  std::optional<ReachedEntry> reached = Reached(entry);
  return reached && reached->folder == folder.identity && reached->name == listed;
}

bool ReachedInFolder(HANDLE entry, const FileIdentity& folder, const std::wstring& lookedUp) {
  std::optional<ReachedEntry> reached = Reached(entry);
  return reached && reached->folder == folder && SameEntryName(reached->name, lookedUp);
}

}  // namespace winlib
