#pragma once
// Builds small ZIP archives for tests, in memory:
//   ZipBuilder b; b.AddFile("Bin/App.exe", bytes); b.AddDirectory("Data/"); b.WriteTo(path);
// Entries are deflated unless told otherwise. EntryOptions add what a test needs to see:
// extra fields, the UTF-8 flag, data descriptors, ZIP64 fields. Build() also reports where
// each record landed, so a test can corrupt a field of a good archive.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testzip {

struct DosTime {
  int year = 2020, month = 1, day = 1, hour = 12, minute = 0, second = 0;  // second: even
};

enum class Method { Stored, Deflated };

struct EntryOptions {
  Method method = Method::Deflated;
  DosTime dosTime;
  std::optional<int64_t> unixTime;   // adds an extended-timestamp field (0x5455)
  std::optional<uint64_t> ntfsTime;  // adds an NTFS field (0x000a), FILETIME ticks
  bool utf8 = false;                 // sets the UTF-8 flag (bit 11)
  bool dataDescriptor = false;       // sizes and CRC after the data (bit 3)
  bool descriptorSignature = true;
  bool zip64 = false;                // 32-bit sizes and offset marked, values in ZIP64 fields
  bool encrypted = false;            // sets bit 0 (the data is not really encrypted)
  uint16_t versionMadeBy = 0x031E;   // Unix, 3.0
  uint32_t externalAttributes = 0100644u << 16;
  std::string centralExtra;          // appended raw to the central extra field
  std::string localExtra;            // appended raw to the local extra field
  std::optional<uint16_t> methodCode;  // stored in the headers instead of the real method
};

struct EntryLayout {
  uint64_t localHeader = 0;
  uint64_t data = 0;
  uint64_t centralHeader = 0;
  uint64_t compressedSize = 0;
};

struct ArchiveLayout {
  std::vector<EntryLayout> entries;
  uint64_t centralDirectory = 0;
  uint64_t endRecord = 0;
};

class ZipBuilder {
 public:
  ZipBuilder& AddFile(std::string name, std::string_view data, EntryOptions options = {});
  ZipBuilder& AddDirectory(std::string name, EntryOptions options = {});
  ZipBuilder& AddSymlink(std::string name, std::string_view target);
  ZipBuilder& SetComment(std::string comment);
  // Writes ZIP64 end records even when nothing needs them (with more than 65,535 entries
  // they are always written).
  ZipBuilder& ForceZip64End();
  ZipBuilder& Prefix(std::string bytes);  // bytes before the archive, offsets not adjusted

  std::string Build(ArchiveLayout* layout = nullptr) const;
  void WriteTo(const std::filesystem::path& path) const;

 private:
  struct Item {
    std::string name;
    std::string data;
    EntryOptions options;
  };
  std::vector<Item> items_;
  std::string comment_;
  std::string prefix_;
  bool zip64End_ = false;
};

// Field patching for corrupt variants of a good archive.
void PutU16(std::string& bytes, uint64_t at, uint16_t value);
void PutU32(std::string& bytes, uint64_t at, uint32_t value);
uint32_t GetU32(const std::string& bytes, uint64_t at);
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& path);
uint32_t Crc32(std::string_view data);

// Extra-field blocks for EntryOptions::centralExtra and localExtra.
std::string UnicodePathExtra(std::string_view headerName, std::string_view utf8Name);

}  // namespace testzip
