#pragma once
// Modification times of entries, and the rule update mode uses to compare them with files
// already on disk.

#include <optional>

#include "unzip/Entry.h"
#include "unzip/FileSystem.h"

namespace unzip {

// The DOS date and time fields as a wall-clock time; nullopt for an impossible date.
std::optional<CivilTime> DosDateTime(uint16_t date, uint16_t time);

// The entry's modification time in UTC: the NTFS field when present, else the extended
// timestamp, else the DOS fields read as the local time of that date (with that date's
// daylight-saving rule, not today's). nullopt when the entry has no usable time.
std::optional<Ticks> EntryModifiedTime(const Entry& entry, FileSystem& fs);

// Update mode writes an entry over an existing file only when the archived file is newer,
// strictly later than the file on disk. A DOS time has 2-second steps (seconds are stored
// halved), so a file extracted from a DOS-only entry and then copied or touched within the
// same step must not look older: for such an entry the existing file's time is first rounded
// up to the next even second (an even second stays as it is). NTFS and extended times are
// compared as they are. An entry without a usable time is never newer.
bool ArchivedIsNewer(TimeSource source, std::optional<Ticks> archived, Ticks existing);

}  // namespace unzip
