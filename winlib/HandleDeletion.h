#pragma once
// Deleting a file or folder through a handle opened on it, so that what is deleted is the
// entry that was opened and checked, not whatever its path reaches by then.

#include <windows.h>

namespace winlib {

// Marks the entry of Handle (opened with DELETE and FILE_WRITE_ATTRIBUTES) for deletion when
// its last handle closes. Attributes are the entry's own; a read-only mark, which would make
// the system refuse, is taken off for the moment of marking and then put back, so that the
// file's other names (hard links) keep it. False, with the system's error, when it refuses.
bool DeleteThroughHandle(HANDLE handle, DWORD attributes);

}  // namespace winlib
