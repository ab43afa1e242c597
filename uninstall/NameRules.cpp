#include "uninstall/NameRules.h"

#include "unzip/EntryName.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

const char* PartProblem(std::string_view part) {
  switch (unzip::CheckNamePart(part)) {
    case unzip::NameFault::None:
      return nullptr;
    case unzip::NameFault::EmptyPart:
      return "it has an empty name between two separators";
    case unzip::NameFault::DotDot:
      return "it steps up with \"..\"";
    case unzip::NameFault::ReservedCharacter:
    case unzip::NameFault::ControlCharacter:
      return "a name in it holds a character that Windows does not allow in names";
    case unzip::NameFault::Colon:
      return "a name in it holds \":\", which names a stream of a file";
    case unzip::NameFault::TrailingDotOrBlank:
      return "a name in it ends with a dot or a blank, which Windows drops";
    case unzip::NameFault::ReservedDevice:
      return "a name in it is a device name";
    default:
      return "a name in it is not one that Windows allows";
  }
}

// Checks the names of Path from Start on, each ended by a separator or the end of the text.
const char* PartsProblem(std::string_view path, size_t start, bool trailingSeparatorAllowed) {
  if (trailingSeparatorAllowed && path.size() > start && IsSeparator(path.back())) {
    path.remove_suffix(1);
  }
  while (start < path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (const char* problem = PartProblem(path.substr(start, end - start))) return problem;
    if (end == path.size()) return nullptr;
    start = end + 1;
    if (start == path.size()) return PartProblem({});
  }
  return nullptr;
}

}  // namespace

const char* AppNameProblem(std::string_view appName) {
  if (appName.empty()) return "it is empty";
  for (char c : appName) {
    if (IsSeparator(c)) return "it holds \"\\\" or \"/\"";
  }
  // The system drops trailing dots and blanks, so such a name would mean the folder it is
  // given in ("." and ".." the folder itself or its parent).
  if (appName.find_first_not_of(". ") == std::string_view::npos) {
    return "it is made of dots only";
  }
  return PartProblem(appName);
}

const char* FolderPathProblem(std::string_view path) {
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) {
    return PartsProblem(path, 3, true);
  }
  // A UNC path: the server and the share are names like any other. The raw and device
  // forms, which begin with two separators and "?" or ".", fail on those.
  if (path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2])) {
    return PartsProblem(path, 2, true);
  }
  return "it is not a full path";
}

const char* RelativePathProblem(std::string_view path) {
  if (path.empty()) return "it is empty";
  if (IsSeparator(path.front())) return "it starts at the root";
  if (path.size() >= 2 && path[1] == ':') return "it holds a drive";
  if (IsSeparator(path.back())) return "it names a folder";
  return PartsProblem(path, 0, false);
}
