#pragma once
// How many entries a ZIP archive says it holds, read from its end records alone by the
// engine's own scan (at the end of the file), so that the installer can size its progress
// bar for every pass before the first one starts. The library's own count, from the central
// directory it reads, is the one that holds once a pass runs. And whether the main archive
// holds the uninstaller, read from the central directory by the engine's own reader.

#include <cstdint>
#include <optional>
#include <string>

// The entry count of the archive's end records (the ZIP64 record's when there is one); 0
// when the file cannot be read or the engine would refuse its end records.
uint32_t ArchiveEntryCount(const std::string& path);

// Whether the archive's central directory lists the uninstaller at its top, as a file entry
// (kit::IsTopUninstaller); none when the file cannot be read or the engine would refuse its
// directory, which the extraction then reports in its own words.
std::optional<bool> HoldsUninstallerAtTop(const std::string& path);
