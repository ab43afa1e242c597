#pragma once
// The one place where text becomes UTF-16 for the interfaces that only take wide text, and
// back: the programs keep text in the ANSI code page (the default), the archive engine and
// UNZDLL.DLL in UTF-8 (CP_UTF8).

#include <windows.h>

#include <string>

namespace winlib {

std::wstring ToWide(const std::string& text, UINT codePage = CP_ACP);
std::string FromWide(const std::wstring& text, UINT codePage = CP_ACP);

}  // namespace winlib
