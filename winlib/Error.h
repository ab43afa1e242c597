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

// The system's text for an error code, without the trailing line break, in `codePage` (the
// programs' ANSI text by default, UTF-8 for the archive engine); empty when the system has
// none.
std::string SystemMessage(DWORD code, UINT codePage = CP_ACP);

// "CALL(ARG): system text" for internal failures, in the manner of CreateFileA(C:\x): Access is denied.
// `arg` is in `codePage` already; the system's text is put into it.
std::string CallFailed(const char* call, const std::string& arg, DWORD code,
                       UINT codePage = CP_ACP);

// A message for a person about a failure that the system gave a reason for: Sentences first,
// plain text that says what failed, for which file or folder, and what the user can do; then
// the system's reason as the call words it (CallFailed).
std::string WithSystemReason(const std::string& sentences, const std::string& reason);

// printf-style formatting for the product's message templates ("Invalid data type for '%s'").
std::string Format(const char* format, const std::string& arg);

}  // namespace winlib
