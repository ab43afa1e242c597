#pragma once
// Path text as Windows reads it, the same for narrow text (ANSI, UTF-8) and wide text: the
// separators, the ASCII letter case, and the forms that make a path absolute. Portable and
// header only, below every library: the archive engine judges entry names with it, the name
// rules and the guards judge configured paths with it, the programs and the kit checker fold
// names with it. These tests decide what may be deleted and where an entry may land, so each
// is written once, here.
//
// Only the bytes and units 0x00-0x7F are looked at. A byte of a code page's upper half or of
// a UTF-8 sequence is never taken for a letter or a separator, whatever the code page.

#include <string>
#include <string_view>

namespace pathtext {

// "\" and "/": the system takes either between the parts of a path, and an archive's entry
// name is split at both as well.
template <typename Char>
constexpr bool IsSeparator(Char c) {
  return c == Char('\\') || c == Char('/');
}

// A-Z and a-z, the letters a drive may be named by.
template <typename Char>
constexpr bool IsAsciiLetter(Char c) {
  return (c >= Char('A') && c <= Char('Z')) || (c >= Char('a') && c <= Char('z'));
}

// A-Z become a-z (and the other way); everything else stays, accented letters too: a name's
// case is folded this way where the system compares only ASCII (profile sections and keys,
// drive letters, device names), not where it folds every letter of the code page.
template <typename Char>
constexpr Char AsciiLower(Char c) {
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <typename Char>
constexpr Char AsciiUpper(Char c) {
  return c >= Char('a') && c <= Char('z') ? static_cast<Char>(c - Char('a') + Char('A')) : c;
}

namespace detail {

template <typename Char>
constexpr bool SameIgnoringAsciiCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

template <typename Char>
std::basic_string<Char> AsciiLowered(std::basic_string_view<Char> text) {
  std::basic_string<Char> folded(text);
  for (Char& c : folded) c = AsciiLower(c);
  return folded;
}

template <typename Char>
constexpr bool HasDrive(std::basic_string_view<Char> path) {
  return path.size() >= 2 && path[1] == Char(':');
}

template <typename Char>
constexpr bool IsDriveRooted(std::basic_string_view<Char> path) {
  return HasDrive(path) && path.size() >= 3 && IsSeparator(path[2]);
}

template <typename Char>
constexpr bool IsUncForm(std::basic_string_view<Char> path) {
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

template <typename Char>
constexpr bool IsEntryName(std::basic_string_view<Char> name) {
  if (name.empty()) return false;
  for (Char c : name) {
    if (IsSeparator(c) || c == Char(':')) return false;
  }
  bool dotsAlone = name[0] == Char('.') && (name.size() == 1 || (name.size() == 2 && name[1] == Char('.')));
  return !dotsAlone;
}

}  // namespace detail

// Equal once A-Z are folded: the same length, and the same characters otherwise.
constexpr bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return detail::SameIgnoringAsciiCase(a, b);
}
constexpr bool SameIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
  return detail::SameIgnoringAsciiCase(a, b);
}

// The text with A-Z folded to a-z: the key under which names equal by SameIgnoringAsciiCase
// are one.
inline std::string AsciiLowered(std::string_view text) { return detail::AsciiLowered(text); }
inline std::wstring AsciiLowered(std::wstring_view text) { return detail::AsciiLowered(text); }

// A drive at the start as the system reads one: a character, then ":". The system does not
// look at the character ("1:\x" is rooted on drive 1: as far as it parses), so a caller that
// accepts only a drive letter also asks IsAsciiLetter(path[0]).
constexpr bool HasDrive(std::string_view path) { return detail::HasDrive(path); }
constexpr bool HasDrive(std::wstring_view path) { return detail::HasDrive(path); }

// A drive, ":" and a separator ("C:\", "C:/"): rooted on that drive. "C:" alone and "C:x" are
// relative to the drive's current folder.
constexpr bool IsDriveRooted(std::string_view path) { return detail::IsDriveRooted(path); }
constexpr bool IsDriveRooted(std::wstring_view path) { return detail::IsDriveRooted(path); }

// Two separators at the start: a UNC path (\\server\share, //server/share) and the forms
// that pass the system's parsing by ("\\?\", "\\.\"). Callers that take only a share look
// at what follows.
constexpr bool IsUncForm(std::string_view path) { return detail::IsUncForm(path); }
constexpr bool IsUncForm(std::wstring_view path) { return detail::IsUncForm(path); }

// Absolute as the system reads it: no current folder and no current drive enters into it.
constexpr bool IsAbsolute(std::string_view path) {
  return detail::IsDriveRooted(path) || detail::IsUncForm(path);
}
constexpr bool IsAbsolute(std::wstring_view path) {
  return detail::IsDriveRooted(path) || detail::IsUncForm(path);
}

// The name of one entry of a folder, the way a file is named inside the folder it is written
// to: not empty, no separator (which would reach into another folder), no ":" (a drive, or a
// stream of another file), and neither "." nor "..", which name a folder, not an entry of it.
constexpr bool IsEntryName(std::string_view name) { return detail::IsEntryName(name); }
constexpr bool IsEntryName(std::wstring_view name) { return detail::IsEntryName(name); }

// The root a full path stands on, with its separator when the path has one: "C:\" of
// "C:\Apps", "\\server\share\" of "\\server\share\Apps"; empty when Path is not absolute
// or names no share.
inline std::string_view RootOf(std::string_view path) {
  if (detail::IsDriveRooted(path)) return path.substr(0, 3);
  if (!detail::IsUncForm(path)) return {};
  size_t server = 2;
  while (server < path.size() && !IsSeparator(path[server])) ++server;
  if (server == 2 || server + 1 >= path.size()) return {};
  size_t share = server + 1;
  while (share < path.size() && !IsSeparator(path[share])) ++share;
  if (share == server + 1) return {};
  return path.substr(0, share < path.size() ? share + 1 : share);
}

// The form in which the wide file calls take a full path unparsed, past MAX_PATH and up to
// 32,767 characters: "\\?\C:\x" for "C:\x", "\\?\UNC\server\share\x" for
// "\\server\share\x". The system then neither folds "/" nor takes "." and ".." away, so
// Path must be full as GetFullPathNameW makes it. A path in a "\\?\" or "\\.\" form
// already, or one that is not full, is given back as it is.
inline std::wstring ExtendedLengthForm(std::wstring_view path) {
  if (path.size() >= 4 && IsUncForm(path) && (path[2] == L'?' || path[2] == L'.') &&
      IsSeparator(path[3])) {
    return std::wstring(path);
  }
  if (detail::IsDriveRooted(path)) return L"\\\\?\\" + std::wstring(path);
  if (detail::IsUncForm(path)) return L"\\\\?\\UNC" + std::wstring(path.substr(1));
  return std::wstring(path);
}

}  // namespace pathtext
