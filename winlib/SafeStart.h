#pragma once
// First thing both programs do: a setup or uninstall program is often started from a folder
// that anyone may write to (a share, the temporary folder, Downloads), so no DLL is ever
// looked for beside it or in the current folder.

namespace winlib {

// Restricts the library search of this process to the system folder. Only libraries loaded
// by their full path (UNZDLL.DLL) come from elsewhere.
void RestrictDllSearch();

}  // namespace winlib
