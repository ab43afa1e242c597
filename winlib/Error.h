#pragma once
// The one exception type of both programs. Its text is what the user sees in the error box,
// so it carries the product's exact message or the system's own text.

#include <windows.h>

#include <stdexcept>
#include <string>

namespace winlib {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The system's text for an error code (FormatMessageA), without the trailing line break;
// empty when the system has none.
std::string SystemMessage(DWORD code);

// "CALL(ARG): system text" for internal failures, in the manner of CreateFileA(C:\x): Access is denied.
std::string CallFailed(const char* call, const std::string& arg, DWORD code);

// printf-style formatting for the product's message templates ("Invalid data type for '%s'").
std::string Format(const char* format, const std::string& arg);

}  // namespace winlib
