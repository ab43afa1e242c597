#include "kit/NameRules.h"

#include "pathtext/PathText.h"
#include "pathtext/WindowsName.h"

namespace kit {
namespace {

using pathtext::IsSeparator;

// Why Part cannot be one name, in two forms: said of the name itself ("is a device name") and
// said of a path that holds it ("a name in it is a device name").
struct PartReason {
  const char* ofName;
  const char* ofPath;
};

// Text equal to Ascii, unit by unit: the rules' own marks (".", "..") are ASCII.
template <typename Char>
bool Is(std::basic_string_view<Char> text, std::string_view ascii) {
  if (text.size() != ascii.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != static_cast<Char>(ascii[i])) return false;
  }
  return true;
}

template <typename Char>
bool HoldsAny(std::basic_string_view<Char> text, std::string_view ascii) {
  for (Char c : text) {
    for (char mark : ascii) {
      if (c == static_cast<Char>(mark)) return true;
    }
  }
  return false;
}

template <typename Char>
std::basic_string_view<Char> NameAsReadOf(std::basic_string_view<Char> name) {
  if (Is(name, ".") || Is(name, "..")) return name;
  while (!name.empty() && (name.back() == Char('.') || name.back() == Char(' ')))
    name.remove_suffix(1);
  return name;
}

template <typename Char>
const PartReason* PartProblemOf(std::basic_string_view<Char> part) {
  // "." is the folder it stands in, and Windows drops a name's trailing dots and blanks
  // ("Acme Inc." is the folder "Acme Inc"): the name is judged as Windows will read it, and
  // what stays must be a name. Guards judge the folder it reaches by identity, not by spelling.
  if (Is(part, ".")) return nullptr;
  std::basic_string_view<Char> read = NameAsReadOf(part);
  static const PartReason kDots{"is made of dots and blanks only",
                                "a name in it is made of dots and blanks only"};
  if (read.empty() && !part.empty() && !Is(part, "..")) return &kDots;
  if (!read.empty()) part = read;
  static const PartReason kEmpty{"is empty", "it has an empty name between two separators"};
  static const PartReason kDotDot{"is \"..\"", "it steps up with \"..\""};
  static const PartReason kWildcard{"holds a wildcard", "a name in it holds a wildcard"};
  static const PartReason kCharacter{"holds a character Windows does not allow in names",
                                     "a name in it holds a character Windows does not allow in names"};
  static const PartReason kColon{"holds \":\"", "a name in it holds \":\", which names a stream"};
  static const PartReason kDevice{"is a device name", "a name in it is a device name"};
  switch (pathtext::CheckNamePart(part)) {
    case pathtext::NameFault::None: return nullptr;
    case pathtext::NameFault::EmptyPart: return &kEmpty;
    case pathtext::NameFault::DotDot: return &kDotDot;
    case pathtext::NameFault::ReservedCharacter:
      return HoldsAny(part, "*?") ? &kWildcard : &kCharacter;
    case pathtext::NameFault::Colon: return &kColon;
    case pathtext::NameFault::ReservedDevice: return &kDevice;
    default:
      return &kCharacter;
  }
}

template <typename Char>
const char* PartProblem(std::basic_string_view<Char> part) {
  const PartReason* reason = PartProblemOf(part);
  return reason ? reason->ofPath : nullptr;
}

// Checks the names of Path from Start on, each ended by a separator or the end of the text.
template <typename Char>
const char* PartsProblem(std::basic_string_view<Char> path, size_t start,
                         bool trailingSeparatorAllowed) {
  if (trailingSeparatorAllowed && path.size() > start && IsSeparator(path.back())) {
    path.remove_suffix(1);
  }
  while (start < path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (const char* problem = PartProblem(path.substr(start, end - start))) return problem;
    if (end == path.size()) return nullptr;
    start = end + 1;
    if (start == path.size()) return PartProblem(std::basic_string_view<Char>());
  }
  return nullptr;
}

// One name that stands for itself in a folder: AppName and the kit's file names.
template <typename Char>
const char* OneNameProblem(std::basic_string_view<Char> name) {
  if (name.empty()) return "is empty";
  for (Char c : name) {
    if (IsSeparator(c)) return "holds \"\\\" or \"/\"";
  }
  // The system drops trailing dots and blanks, so such a name would mean the folder it is
  // given in ("." and ".." the folder itself or its parent).
  bool dotsOnly = true;
  for (Char c : name) dotsOnly = dotsOnly && (c == Char('.') || c == Char(' '));
  if (dotsOnly) return "is made of dots only";
  const PartReason* reason = PartProblemOf(name);
  return reason ? reason->ofName : nullptr;
}

template <typename Char>
const char* FolderPathProblemOf(std::basic_string_view<Char> path) {
  if (pathtext::IsDriveRooted(path) && pathtext::IsAsciiLetter(path[0])) {
    return PartsProblem(path, 3, true);
  }
  // A UNC path: the server and the share are names like any other. The raw form, which begins
  // with two separators and "?", fails on that; the device form's "." would pass as a folder
  // part, so a server or share of "." is refused by itself.
  if (pathtext::IsUncForm(path) && path.size() >= 3 && !IsSeparator(path[2])) {
    size_t serverEnd = 2;
    while (serverEnd < path.size() && !IsSeparator(path[serverEnd])) ++serverEnd;
    size_t shareEnd = serverEnd + 1;
    while (shareEnd < path.size() && !IsSeparator(path[shareEnd])) ++shareEnd;
    if (Is(path.substr(2, serverEnd - 2), ".") ||
        (serverEnd < path.size() &&
         Is(path.substr(serverEnd + 1, shareEnd - serverEnd - 1), "."))) {
      return "it is a device path, not a folder";
    }
    return PartsProblem(path, 2, true);
  }
  return "it is not a full path";
}

template <typename Char>
const char* RelativePathProblemOf(std::basic_string_view<Char> path) {
  if (path.empty()) return "it is empty";
  if (IsSeparator(path.front())) return "it starts at the root";
  if (pathtext::HasDrive(path)) return "it holds a drive";
  if (IsSeparator(path.back())) return "it names a folder";
  // A last part "." is the folder it stands in, the way a trailing separator would be.
  size_t last = path.size();
  while (last > 0 && !IsSeparator(path[last - 1])) --last;
  if (Is(path.substr(last), ".")) return "it names a folder";
  return PartsProblem(path, 0, false);
}

}  // namespace

std::string_view NameAsWindowsReadsIt(std::string_view name) { return NameAsReadOf(name); }
std::wstring_view NameAsWindowsReadsIt(std::wstring_view name) { return NameAsReadOf(name); }

const char* ShellKeptGroup(std::string_view appName) {
  // The known folders Startup and Administrative Tools, which the shell puts in the
  // Programs folder under these names.
  static const char* const kKept[] = {"Startup", "Administrative Tools"};
  std::string_view read = NameAsWindowsReadsIt(appName);
  for (const char* kept : kKept) {
    if (pathtext::SameIgnoringAsciiCase(kept, read)) return kept;
  }
  return nullptr;
}

const char* AppNameProblem(std::string_view appName) { return OneNameProblem(appName); }
const char* AppNameProblem(std::wstring_view appName) { return OneNameProblem(appName); }

const char* KitFileNameProblem(std::string_view name) { return OneNameProblem(name); }

const char* DataFolderNameProblem(std::string_view name) {
  return name.empty() ? nullptr : OneNameProblem(name);
}

const char* ShortcutNameProblem(std::string_view name) { return OneNameProblem(name); }

const char* FolderPathProblem(std::string_view path) { return FolderPathProblemOf(path); }
const char* FolderPathProblem(std::wstring_view path) { return FolderPathProblemOf(path); }

const char* RelativePathProblem(std::string_view path) { return RelativePathProblemOf(path); }
const char* RelativePathProblem(std::wstring_view path) { return RelativePathProblemOf(path); }

}  // namespace kit
