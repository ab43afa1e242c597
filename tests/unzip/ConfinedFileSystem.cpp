/*
 * Guards a real file-system seam for tests by judging each path or name before it is forwarded.
 * Calls that take a path go through PathAllowed, calls that take a folder and a name go through
 * IsPlainName, and a failed check ends in Refuse without reaching the real seam. The mutex covers
 * the root, the archive folders and the refusal list, but is released before forwarding, so real
 * calls can run in parallel. ConfineTo clears the archive folders, so ReadArchivesFrom must come
 * after it.
 */
#include "tests/unzip/ConfinedFileSystem.h"

#include <utility>

namespace fs = std::filesystem;

namespace {

// The char8_t string makes fs::path read the bytes as UTF-8; a plain std::string would be read in
// the system's narrow encoding on Windows.
fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// Spells a NUL as \0, so the part of a name behind it stays visible in the record.
std::string Quoted(const std::string& text) {
  std::string shown = "\"";
  for (char c : text) {
    if (c == '\0') {
      shown += "\\0";
    } else {
      shown += c;
    }
  }
  return shown + "\"";
}

std::string Call(const char* call, const std::string& path) {
  return std::string(call) + "(" + Quoted(path) + ")";
}

// Only the name is quoted, so an empty one still shows, as "".
std::string Call(const char* call, const unzip::Folder& folder, const std::string& name) {
  return std::string(call) + "(" + folder.path() + ", " + Quoted(name) + ")";
}

}  // namespace

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    // "\" too on POSIX, where it is a plain character: the engine's names hold either
    // separator, and one that reaches a seam still holding "\" is wrong there as well.
    if (c == '/' || c == '\\' || c == '\0') return false;
#ifdef _WIN32
    if (c == ':') return false;  // a drive ("C:x" after a join of the folder's path) or a stream
#endif
  }
#ifdef _WIN32
  // Windows drops a name's trailing dots and blanks, so "...", ". " and ".. " open the folder
  // itself or its parent.
  if (name.find_first_not_of(". ") == std::string_view::npos) return false;
#endif
  return true;
}

bool IsLexicallyInside(const std::string& path, const fs::path& root) {
  fs::path asked = PathOf(path);
  if (!asked.is_absolute()) return false;
  // With root /t/target, /t/target/sub/../../outside normalizes to /t/outside and gives
  // ../outside, which is refused. The sibling /t/target-made gives ../target-made, since whole
  // parts are compared and not characters. The root itself gives ".", which passes.
  fs::path relative = asked.lexically_normal().lexically_relative(root.lexically_normal());
  if (relative.empty()) return false;  // another root, or another drive
  for (const fs::path& part : relative) {
    if (part == "..") return false;
  }
  return true;
}

void ConfinedFileSystem::ConfineTo(const fs::path& root) {
  std::lock_guard<std::mutex> lock(mutex_);
  root_ = root;
  archiveFolders_.clear();
  refused_.clear();
}

void ConfinedFileSystem::ReadArchivesFrom(const fs::path& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  archiveFolders_.push_back(folder);
}

std::vector<std::string> ConfinedFileSystem::TakeRefused() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Emptied under the lock, so a refusal from another thread lands in this list or the next one
  // and is not lost.
  return std::exchange(refused_, {});
}

bool ConfinedFileSystem::PathAllowed(const std::string& path, bool forReading) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Before ConfineTo the root is empty, and then no path may be made or opened as a target.
  if (!root_.empty() && IsLexicallyInside(path, root_)) return true;
  if (!forReading) return false;
  for (const fs::path& folder : archiveFolders_) {
    if (IsLexicallyInside(path, folder)) return true;
  }
  return false;
}

void ConfinedFileSystem::Refuse(const std::string& call, std::string* error) {
  if (error != nullptr) *error = call + ": refused by the test's confinement";
  // The mutex is not recursive: callers must not hold it here, and PathAllowed has released it by
  // the time it returns.
  std::lock_guard<std::mutex> lock(mutex_);
  refused_.push_back(call);
}

std::unique_ptr<unzip::ArchiveFile> ConfinedFileSystem::OpenArchive(const std::string& path,
                                                                    std::string* error) {
  if (!PathAllowed(path, true)) {
    Refuse(Call("OpenArchive", path), error);
    return nullptr;
  }
  return real_.OpenArchive(path, error);
}

bool ConfinedFileSystem::MakeDirectory(const std::string& path, std::string* error) {
  if (!PathAllowed(path, false)) {
    Refuse(Call("MakeDirectory", path), error);
    return false;
  }
  return real_.MakeDirectory(path, error);
}

std::unique_ptr<unzip::Folder> ConfinedFileSystem::OpenTarget(const std::string& path,
                                                              std::string* error) {
  if (!PathAllowed(path, false)) {
    Refuse(Call("OpenTarget", path), error);
    return nullptr;
  }
  return real_.OpenTarget(path, error);
}

std::unique_ptr<unzip::Folder> ConfinedFileSystem::OpenFolder(unzip::Folder& parent,
                                                              const std::string& name,
                                                              bool* isLink, std::string* error) {
  // The refusal path writes isLink without a null check and sets it to false, so that a refused
  // name is not taken for a link.
  if (!IsPlainName(name)) {
    *isLink = false;
    Refuse(Call("OpenFolder", parent, name), error);
    return nullptr;
  }
  return real_.OpenFolder(parent, name, isLink, error);
}

unzip::FileInfo ConfinedFileSystem::Stat(unzip::Folder& folder, const std::string& name) {
  if (!IsPlainName(name)) {
    // Stat has no error text to fill, so TakeRefused is the only place where this refusal can be
    // told from a missing file.
    Refuse(Call("Stat", folder, name), nullptr);
    return {};  // what the real seam says of a name it cannot look at
  }
  return real_.Stat(folder, name);
}

std::unique_ptr<unzip::OutputFile> ConfinedFileSystem::CreateOutput(unzip::Folder& folder,
                                                                    const std::string& name,
                                                                    std::string* error) {
  if (!IsPlainName(name)) {
    Refuse(Call("CreateOutput", folder, name), error);
    return nullptr;
  }
  return real_.CreateOutput(folder, name, error);
}
