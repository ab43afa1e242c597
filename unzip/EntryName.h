#pragma once
// Entry names: from the header's bytes to UTF-8, and from UTF-8 to a path below the target
// folder, or the reason the name cannot be one.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unzip {

bool IsValidUtf8(std::string_view text);
std::string Cp437ToUtf8(std::string_view bytes);

// The name as UTF-8. A name flagged UTF-8 is taken as it is (nullopt when it is not valid
// UTF-8). An unflagged name is CP437, the format's original code page, unless a Unicode path
// field that matches it gives a valid UTF-8 name. Names in other code pages that a writer
// stored unflagged (cp866, cp932, ...) therefore come out as CP437 look-alikes: the archive
// records no code page, and guessing one would make the same archive extract differently
// from machine to machine.
std::optional<std::string> DecodeEntryName(std::string_view headerName, bool flaggedUtf8,
                                           const std::optional<std::string>& unicodePath);

enum class NameFault {
  None,
  Empty,
  Absolute,          // starts with / or \ (also \\server and //server)
  DriveLetter,       // C:\x, C:x
  DotDot,            // a part that is ".."
  EmptyPart,         // a//b
  ControlCharacter,  // bytes below 0x20 and DEL
  Colon,             // alternate data streams, drive-relative names
  ReservedCharacter, // < > " | ? *: Windows cannot store them
  ReservedDevice,    // CON, PRN, AUX, NUL, COM0-9, LPT0-9, also with an extension
  TrailingDotOrBlank, // Windows drops them, so "a." and "a" would be the same file
  TooLong            // more UTF-16 characters than a Windows path can hold below any folder
};

// The longest path, in UTF-16 characters, that Windows opens for programs that are not
// marked as aware of long paths (ours are not): MAX_PATH less its terminating zero. A name
// longer than this cannot be a file below any folder, whatever the target.
inline constexpr size_t kLongestWindowsPath = 259;

const char* Describe(NameFault fault);

struct EntryPath {
  std::vector<std::string> parts;  // folders, then the file or last folder
  bool directory = false;          // the name ends with a separator
};

// Checks a decoded name and splits it at / and \. Fills *path only when the name is safe.
// The length is checked first, so that a name of any size costs one pass over its bytes.
NameFault CheckEntryName(std::string_view name, EntryPath* path);

// Checks one part of a path (no separators in it) against what Windows stores as a name:
// empty, "..", control characters, ":", < > " | ? *, a trailing dot or blank, a device name.
// The uninstaller judges its configured folder and file names by the same rule.
NameFault CheckNamePart(std::string_view part);

// Appends the UTF-8 form of a character below U+10000 (every character of the code pages
// that names and settings come in).
void AppendUtf8(std::string& out, char32_t c);

}  // namespace unzip
