#pragma once
// Text of the kit's configuration in the ANSI code page the checker assumes, 1252 (the code
// page of Western Windows installations and of Wine's default locale): its letter case, its
// white space as the profile functions see it, and its conversion to UTF-8 for reports.

#include <cstdint>
#include <string>
#include <string_view>

namespace kitcheck {

// The lower-case form of one code-page-1252 byte, as Windows folds the Unicode character it
// stands for (A-Z, the accented capitals, and the four letters 1252 keeps in 0x80-0x9F).
unsigned char FoldCase(unsigned char c);

// Names compared as the list rules compare them (CompareStringA without regard to case):
// the accented letters fold too.
bool SameName(std::string_view a, std::string_view b);
// Names compared as the profile functions match sections and keys: only A-Z fold to a-z.
bool SameProfileName(std::string_view a, std::string_view b);

// White space that the profile functions trim around lines, names and values: blank, tab,
// the line and page controls, and ^Z; not the no-break space.
bool IsProfileSpace(unsigned char c);

std::string Cp1252ToUtf8(std::string_view text);
// Unicode to code page 1252; a character it does not have becomes "?".
char CodePointTo1252(uint32_t codePoint);

}  // namespace kitcheck
