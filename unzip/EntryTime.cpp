#include "unzip/EntryTime.h"

namespace unzip {

std::optional<CivilTime> DosDateTime(uint16_t date, uint16_t time) {
  CivilTime t{1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F,
              time >> 11,         (time >> 5) & 0x3F, (time & 0x1F) * 2};
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
      t.second > 59) {
    return std::nullopt;
  }
  return t;
}

std::optional<Ticks> EntryModifiedTime(const Entry& entry, FileSystem& fs) {
  switch (entry.time.source) {
    case TimeSource::Ntfs:
    case TimeSource::ExtendedTimestamp:
      return entry.time.utc;
    case TimeSource::Dos:
      if (std::optional<CivilTime> local = DosDateTime(entry.dosDate, entry.dosTime)) {
        return fs.LocalToUtc(*local);
      }
      return std::nullopt;
    case TimeSource::None:
      break;
  }
  return std::nullopt;
}

bool ArchivedIsNewer(TimeSource source, std::optional<Ticks> archived, Ticks existing) {
  if (!archived) return false;
  if (source == TimeSource::Dos) {
    constexpr Ticks kStep = 2 * kTicksPerSecond;
    Ticks remainder = existing % kStep;
    if (remainder < 0) remainder += kStep;
    if (remainder != 0) existing += kStep - remainder;
  }
  return *archived > existing;
}

}  // namespace unzip
