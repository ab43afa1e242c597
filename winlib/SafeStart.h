#pragma once
// First thing both programs do: a setup or uninstall program is often started from a folder
// that anyone may write to (a share, the temporary folder, Downloads), so no DLL is ever
// looked for beside it or in the current folder.

namespace winlib {

// Restricts the library search of this process to the system folder. Only libraries loaded
// by their full path (UNZDLL.DLL) come from elsewhere. The programs import only kernel32 and
// msvcrt at start-up and delay-load every other system DLL (cmake/WindowsProgram.cmake), so
// this must come before the first call into any of them: the call that loads user32,
// shell32 or ole32, and what they import in turn, is the first that searches.
void RestrictDllSearch();

}  // namespace winlib
