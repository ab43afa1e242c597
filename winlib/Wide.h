#pragma once
// The programs keep text in the ANSI code page; this is the one place where it becomes UTF-16
// for the interfaces that only take wide text.

#include <windows.h>

#include <string>

namespace winlib {

std::wstring ToWide(const std::string& text, UINT codePage = CP_ACP);
std::string FromWide(const std::wstring& text, UINT codePage = CP_ACP);

}  // namespace winlib
