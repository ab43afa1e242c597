#pragma once
// How many entries a ZIP archive says it holds, read from its end record alone (a few
// kilobytes at the end of the file), so that the installer can size its progress bar for
// every pass before the first one starts. The library's own count, from the central
// directory it reads, is the one that holds once a pass runs.

#include <cstdint>
#include <string>

// The entry count of the archive's end record (its ZIP64 record when the plain one is full);
// 0 when the file cannot be read or has no end record.
uint32_t ArchiveEntryCount(const std::string& path);
