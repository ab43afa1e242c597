#pragma once
// Path text as Windows reads it, the same for narrow text (ANSI, UTF-8) and wide text: the
// separators, the ASCII letter case, the forms that make a path absolute, the root a path
// stands on, its trailing separators and the folder above it. Portable and header only, below
// every library: the archive engine judges entry names with it, the name rules and the guards
// judge configured paths with it, the programs, the deletion and the kit checker cut and
// fold paths with it. These tests decide what may be deleted and where an entry may land, so
// each is written once, here.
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

// The end of a UNC root whose server name starts at Server: the share's end, or the text's
// end when no share follows.
template <typename Char>
constexpr size_t UncRootEnd(std::basic_string_view<Char> path, size_t server) {
  while (server < path.size() && !IsSeparator(path[server])) ++server;
  if (server == path.size()) return server;
  size_t share = server + 1;
  while (share < path.size() && !IsSeparator(path[share])) ++share;
  return share;
}

template <typename Char>
constexpr size_t RootLength(std::basic_string_view<Char> path) {
  if (IsDriveRooted(path)) return 3;
  if (HasDrive(path)) return 2;
  if (!IsUncForm(path)) return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
  // "\\?\C:\x" and "\\?\UNC\server\share\x" stand on the drive or share they name.
  if (path.size() >= 4 && path[2] == Char('?') && IsSeparator(path[3])) {
    std::basic_string_view<Char> rest = path.substr(4);
    if (IsDriveRooted(rest)) return 7;
    if (HasDrive(rest)) return 6;
    if (rest.size() >= 4 && AsciiUpper(rest[0]) == Char('U') && AsciiUpper(rest[1]) == Char('N') &&
        AsciiUpper(rest[2]) == Char('C') && IsSeparator(rest[3])) {
      return UncRootEnd(path, 8);
    }
  }
  return UncRootEnd(path, 2);
}

template <typename Char>
std::basic_string<Char> WithoutTrailingSeparators(std::basic_string_view<Char> path) {
  size_t keep = path.size();
  const size_t root = RootLength(path);
  while (keep > root && IsSeparator(path[keep - 1])) --keep;
  return std::basic_string<Char>(path.substr(0, keep));
}

template <typename Char>
std::basic_string<Char> FolderAbove(std::basic_string_view<Char> path) {
  std::basic_string<Char> folder = WithoutTrailingSeparators(path);
  const size_t root = RootLength(path);
  size_t cut = folder.size();
  while (cut > root && !IsSeparator(folder[cut - 1])) --cut;
  if (cut > root)
    return WithoutTrailingSeparators(std::basic_string_view<Char>(folder).substr(0, cut));
  // No separator past the root: the root holds Path, or Path is a root or one relative name.
  return root == 0 ? folder : folder.substr(0, root);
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

// How much of Path is the root it stands on, the shortest text that still names that root:
// 3 for "C:\x" ("C:\"), 2 for "C:x" ("C:", the drive's current folder), 1 for "\x" (the
// current drive's root), and of a UNC path "\\server\share" up to the share's end (the
// separator after it adds nothing), or all of it when it names no share; 0 for a relative path.
// A path in the "\\?\" form stands on the root it names: "\\?\C:\" (7), or
// "\\?\UNC\server\share".
constexpr size_t RootLength(std::string_view path) { return detail::RootLength(path); }
constexpr size_t RootLength(std::wstring_view path) { return detail::RootLength(path); }

// Path without the separators at its end, but never shorter than its root: "C:\Apps\" gives
// "C:\Apps", "C:\" stays, "\\server\share\" gives "\\server\share", "\" stays.
inline std::string WithoutTrailingSeparators(std::string_view path) {
  return detail::WithoutTrailingSeparators(path);
}
inline std::wstring WithoutTrailingSeparators(std::wstring_view path) {
  return detail::WithoutTrailingSeparators(path);
}

// The folder that holds Path by its text: Path without its last name and the separators
// before it, never shorter than its root ("C:\Apps\Books\" gives "C:\Apps", "C:\Apps"
// gives "C:\", "C:Apps" gives "C:", "\\server\share\Apps" gives "\\server\share"). A root,
// and a relative name with no separator in it ("Apps"), is its own folder above: Path without
// trailing separators. Nothing is resolved: "." and ".." are names like any other.
inline std::string FolderAbove(std::string_view path) { return detail::FolderAbove(path); }
inline std::wstring FolderAbove(std::wstring_view path) { return detail::FolderAbove(path); }

// The root a full path stands on, with its separator when the path has one: "C:\" of
// "C:\Apps", "\\server\share\" of "\\server\share\Apps"; empty when Path is not absolute
// or names no share.
inline std::string_view RootOf(std::string_view path) {
  if (detail::IsDriveRooted(path)) return path.substr(0, 3);
  if (!detail::IsUncForm(path)) return {};
  size_t server = path.find_first_of("\\/", 2);
  size_t end = RootLength(path);
  if (server == 2 || server == std::string_view::npos || server + 1 >= end) return {};
  if (end < path.size() && IsSeparator(path[end])) ++end;
  return path.substr(0, end);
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
