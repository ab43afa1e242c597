#pragma once
// Entry names: from the header's bytes to UTF-8, and from UTF-8 to a path below the target
// folder, or the reason the name cannot be one (each part judged by the Windows name rule of
// pathtext/WindowsName.h).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pathtext/WindowsName.h"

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

// The longest path, in UTF-16 characters, that Windows opens for programs that are not
// marked as aware of long paths (ours are not): MAX_PATH less its terminating zero. A name
// longer than this cannot be a file below any folder, whatever the target.
inline constexpr size_t kLongestWindowsPath = 259;

const char* Describe(pathtext::NameFault fault);

struct EntryPath {
  std::vector<std::string> parts;  // folders, then the file or last folder
  bool directory = false;          // the name ends with a separator
};

// Checks a decoded name and splits it at / and \. Fills *path only when the name is safe.
// The length is checked first, so that a name of any size costs one pass over its bytes.
pathtext::NameFault CheckEntryName(std::string_view name, EntryPath* path);

// Appends the UTF-8 form of a character below U+10000 (every character of the code pages
// that names and settings come in).
void AppendUtf8(std::string& out, char32_t c);

}  // namespace unzip
