#pragma once
// Paths as text on the ANSI file API: what a name is on disk, the full form the system gives
// it, and folders made with every missing parent; and the temporary folder, read wide. Nothing
// here changes the process's current folder.

#include <optional>
#include <string>
#include <vector>

namespace winlib {

// Something that is not a folder (GetFileAttributesA answers and has no directory attribute).
bool IsFile(const std::string& path);
// An existing folder (GetFileAttributesA reports the directory attribute).
bool DirectoryExists(const std::string& path);
// Path as GetFullPathName makes it full against the current folder ("..", ".", "/" become
// the system's form; a trailing "\" stays), through the wide call, so that a path past
// MAX_PATH is made full too. Nothing when the call fails. The wide form likewise.
std::optional<std::string> FullPathName(const std::string& path);
std::optional<std::wstring> FullPathName(const std::wstring& path);
// Path as the wide file calls take it whatever its length: as it is while it fits in MAX_PATH;
// longer, made full by GetFullPathNameW and put in the "\\?\" form, which those calls take
// up to 32,767 characters where a plain path stops at 260 (on Windows without the long-path
// opt-in, and under Wine's ANSI calls). As it is when it cannot be made full.
std::wstring LongPathForm(const std::wstring& path);
// Creates Path with every missing parent. True when the folder exists afterwards; when not,
// GetLastError tells why the folder that failed could not be made. Made, when given, gets
// each folder this call created, the top one first.
bool ForceDirectories(const std::string& path, std::vector<std::string>* made = nullptr);
// The process's current folder; empty when the system cannot tell.
std::string CurrentDirectory();
// The temporary folder as GetTempPathW gives it, whatever its length, ending with "\". Empty
// when the system cannot tell; GetLastError then says why.
std::wstring TemporaryFolder();

}  // namespace winlib
