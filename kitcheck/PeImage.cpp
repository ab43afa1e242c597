#include "kitcheck/PeImage.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "unzip/LittleEndian.h"

namespace kitcheck {
namespace {

// The headers and tables of a PE file that the reader needs, by name: where each field
// starts, counted from its record's start, and each record's size.
namespace dos_header {
inline constexpr uint32_t kPeOffset = 0x3C;  // where "PE\0\0" starts
inline constexpr uint32_t kSize = 0x40;
}  // namespace dos_header

// "PE\0\0" and the file header (COFF) after it.
namespace pe_header {
inline constexpr uint32_t kMachine = 4;
inline constexpr uint32_t kSectionCount = 6;
inline constexpr uint32_t kOptionalSize = 20;
inline constexpr uint32_t kCharacteristics = 22;
inline constexpr uint32_t kSize = 24;  // the optional header follows
}  // namespace pe_header

// The PE32 optional header, up to the first two entries of its data directory.
namespace optional_header {
inline constexpr uint32_t kMagic = 0;
inline constexpr uint32_t kDirectoryCount = 92;
inline constexpr uint32_t kExportDirectory = 96;   // its RVA; its size follows
inline constexpr uint32_t kImportDirectory = 104;  // likewise
inline constexpr uint32_t kLeastSize = kImportDirectory;
}  // namespace optional_header

namespace section_header {
inline constexpr uint32_t kVirtualSize = 8;
inline constexpr uint32_t kVirtualAddress = 12;
inline constexpr uint32_t kRawSize = 16;
inline constexpr uint32_t kRawOffset = 20;
inline constexpr uint32_t kSize = 40;
}  // namespace section_header

namespace export_directory {
inline constexpr uint32_t kNameCount = 24;
inline constexpr uint32_t kFunctions = 28;  // RVA of the functions' RVAs, 4 bytes each
inline constexpr uint32_t kNames = 32;      // RVA of the names' RVAs, 4 bytes each
// RVA of each name's index into the functions, 2 bytes each
inline constexpr uint32_t kOrdinals = 36;
inline constexpr uint32_t kSize = 40;
}  // namespace export_directory

namespace import_descriptor {
inline constexpr uint32_t kName = 12;  // RVA of the DLL's name
inline constexpr uint32_t kSize = 20;
}  // namespace import_descriptor

constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kCharacteristicDll = 0x2000;
constexpr uint16_t kOptionalMagicPe32 = 0x010B;
constexpr std::string_view kPeSignature("PE\0\0", 4);
// The most names of an export table and descriptors of an import table that are looked at.
constexpr uint32_t kExportNamesRead = 65536;
constexpr int kImportsRead = 256;
// The longest name of an imported DLL that is read; the loader takes none near this long.
constexpr size_t kImportNameRead = 4096;

// The bytes of one record as read from the file: fewer than asked where the file ends, so a
// field past them reads as none.
class Record {
 public:
  explicit Record(std::string bytes) : bytes_(std::move(bytes)) {}
  bool Whole(size_t size) const { return bytes_.size() >= size; }
  std::optional<uint16_t> U16(uint32_t field) const {
    unzip::LittleEndian in = At(field, 2);
    uint16_t value = in.U16();
    return in.ok() ? std::optional<uint16_t>(value) : std::nullopt;
  }
  std::optional<uint32_t> U32(uint32_t field) const {
    unzip::LittleEndian in = At(field, 4);
    uint32_t value = in.U32();
    return in.ok() ? std::optional<uint32_t>(value) : std::nullopt;
  }

 private:
  unzip::LittleEndian At(uint32_t field, size_t size) const {
    if (field > bytes_.size()) return unzip::LittleEndian(nullptr, 0);
    return unzip::LittleEndian(reinterpret_cast<const uint8_t*>(bytes_.data()) + field,
                               std::min(bytes_.size() - field, size));
  }
  std::string bytes_;
};

// The file, read a record at a time where the headers point: a DLL of any size costs the
// few records that are read.
class Image {
 public:
  explicit Image(unzip::ArchiveFile& file) : file_(file), size_(file.Size()) {}
  uint64_t Size() const { return size_; }
  // Offsets come from the file and may be anything: compared by what is left after them, so
  // that no sum wraps.
  bool Holds(uint64_t at, uint64_t size) const { return at <= Size() && Size() - at >= size; }
  // The `size` bytes at `at`, fewer where the file ends. A file that cannot be read there
  // throws, and the library is reported as one that cannot be checked.
  std::string Bytes(uint64_t at, size_t size) const {
    if (at >= Size()) return {};
    std::string bytes(static_cast<size_t>(std::min<uint64_t>(size, Size() - at)), '\0');
    std::string error;
    std::optional<size_t> got = file_.ReadAt(at, bytes.data(), bytes.size(), &error);
    if (!got) throw std::runtime_error(error);
    bytes.resize(*got);
    return bytes;
  }
  std::optional<uint16_t> U16(uint64_t at) const { return Record(Bytes(at, 2)).U16(0); }
  std::optional<uint32_t> U32(uint64_t at) const { return Record(Bytes(at, 4)).U32(0); }
  // The text at `at` up to its zero byte; none when the file, or what is read of a name,
  // ends first.
  std::optional<std::string> Text(uint64_t at, size_t longest) const {
    std::string text = Bytes(at, longest + 1);
    size_t end = text.find('\0');
    if (end == std::string::npos) return std::nullopt;
    text.resize(end);
    return text;
  }

 private:
  unzip::ArchiveFile& file_;
  uint64_t size_;
};

// A file already in memory, for the fuzz target and the tests' small DLLs.
class BytesFile : public unzip::ArchiveFile {
 public:
  explicit BytesFile(std::string_view bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t size, std::string*) override {
    if (offset >= bytes_.size()) return 0;
    size_t got = std::min<uint64_t>(size, bytes_.size() - offset);
    std::copy_n(bytes_.data() + offset, got, static_cast<char*>(buffer));
    return got;
  }

 private:
  std::string_view bytes_;
};

struct Section {
  uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

// The file offset of a relative virtual address, through the section table.
std::optional<uint64_t> Offset(const std::vector<Section>& sections, uint32_t rva) {
  for (const Section& s : sections) {
    uint32_t span = std::max(s.virtualSize, s.rawSize);
    if (rva >= s.virtualAddress && rva - s.virtualAddress < span &&
        rva - s.virtualAddress < s.rawSize) {
      return static_cast<uint64_t>(s.rawOffset) + (rva - s.virtualAddress);
    }
  }
  return std::nullopt;
}

// The constant a function of the form [push ebp; mov ebp, esp;] mov eax, imm32; [pop ebp;]
// ret returns.
std::optional<uint32_t> ReturnedConstant(const Image& image, uint64_t at) {
  constexpr size_t kLongest = 3 + 5 + 1 + 1;
  const std::string code = image.Bytes(at, kLongest);
  auto byte = [&](size_t i) -> int {
    return i < code.size() ? static_cast<unsigned char>(code[i]) : -1;
  };
  size_t next = 0;
  bool frame = false;
  if (byte(0) == 0x55 &&
      ((byte(1) == 0x89 && byte(2) == 0xE5) || (byte(1) == 0x8B && byte(2) == 0xEC))) {
    frame = true;
    next = 3;
  }
  if (byte(next) != 0xB8) return std::nullopt;
  std::optional<uint32_t> value = Record(code.substr(std::min(code.size(), next + 1))).U32(0);
  next += 5;
  if (frame) {
    if (byte(next) != 0x5D) return std::nullopt;
    ++next;
  }
  if (byte(next) != 0xC3) return std::nullopt;
  return value;
}

// The headers as the loader reads them: where the optional header and the section table
// start, and how many sections there are. None when the loader would refuse the file.
struct Headers {
  uint64_t optional = 0;
  uint64_t table = 0;
  uint16_t sectionCount = 0;
};

std::optional<Headers> ReadHeaders(const Image& image) {
  if (image.Size() < dos_header::kSize || image.Bytes(0, 2) != "MZ") return std::nullopt;
  uint64_t pe = image.U32(dos_header::kPeOffset).value_or(0);
  if (pe == 0 || !image.Holds(pe, pe_header::kSize) ||
      image.Bytes(pe, kPeSignature.size()) != kPeSignature) {
    return std::nullopt;
  }
  Record header(image.Bytes(pe, pe_header::kSize));
  Headers headers;
  headers.sectionCount = header.U16(pe_header::kSectionCount).value_or(0);
  uint16_t optionalSize = header.U16(pe_header::kOptionalSize).value_or(0);
  headers.optional = pe + pe_header::kSize;
  headers.table = headers.optional + optionalSize;
  // The loader refuses a file whose headers or section table it cannot read whole.
  if (header.U16(pe_header::kMachine).value_or(0) != kMachineI386 ||
      (header.U16(pe_header::kCharacteristics).value_or(0) & kCharacteristicDll) == 0 ||
      image.U16(headers.optional + optional_header::kMagic).value_or(0) != kOptionalMagicPe32 ||
      optionalSize < optional_header::kLeastSize || !image.Holds(headers.optional, optionalSize) ||
      !image.Holds(headers.table, uint64_t{section_header::kSize} * headers.sectionCount)) {
    return std::nullopt;
  }
  return headers;
}

std::vector<Section> ReadSections(const Image& image, const Headers& headers) {
  std::vector<Section> sections;
  for (uint16_t i = 0; i < headers.sectionCount; ++i) {
    Record entry(
        image.Bytes(headers.table + uint64_t{section_header::kSize} * i, section_header::kSize));
    auto virtualSize = entry.U32(section_header::kVirtualSize);
    auto virtualAddress = entry.U32(section_header::kVirtualAddress);
    auto rawSize = entry.U32(section_header::kRawSize),
         rawOffset = entry.U32(section_header::kRawOffset);
    if (!virtualSize || !virtualAddress || !rawSize || !rawOffset) break;
    sections.push_back({*virtualAddress, *virtualSize, *rawOffset, *rawSize});
  }
  return sections;
}

// Where in the file the functions that the export table names start.
class Exports {
 public:
  Exports(const Image& image, const std::vector<Section>& sections, uint32_t rva)
      : image_(image), sections_(sections) {
    std::optional<uint64_t> at = rva != 0 ? Offset(sections, rva) : std::nullopt;
    if (!at) return;
    Record directory(image.Bytes(*at, export_directory::kSize));
    nameCount_ = directory.U32(export_directory::kNameCount).value_or(0);
    functions_ = Offset(sections, directory.U32(export_directory::kFunctions).value_or(0));
    names_ = Offset(sections, directory.U32(export_directory::kNames).value_or(0));
    ordinals_ = Offset(sections, directory.U32(export_directory::kOrdinals).value_or(0));
  }

  std::optional<uint64_t> Find(std::string_view wanted) const {
    if (!functions_ || !names_ || !ordinals_) return std::nullopt;
    for (uint32_t i = 0; i < nameCount_ && i < kExportNamesRead; ++i) {
      auto nameAt = Offset(sections_, image_.U32(*names_ + 4ull * i).value_or(0));
      if (!nameAt || !image_.Holds(*nameAt, wanted.size() + 1)) continue;
      std::string name = image_.Bytes(*nameAt, wanted.size() + 1);
      if (name.substr(0, wanted.size()) != wanted || name.back() != '\0') continue;
      auto ordinal = image_.U16(*ordinals_ + 2ull * i);
      if (!ordinal) return std::nullopt;
      auto rva = image_.U32(*functions_ + 4ull * *ordinal);
      return rva ? Offset(sections_, *rva) : std::nullopt;
    }
    return std::nullopt;
  }

 private:
  const Image& image_;
  const std::vector<Section>& sections_;
  uint32_t nameCount_ = 0;
  std::optional<uint64_t> functions_, names_, ordinals_;
};

std::vector<std::string> ReadImports(const Image& image, const std::vector<Section>& sections,
                                     uint32_t rva) {
  std::vector<std::string> imports;
  std::optional<uint64_t> descriptor = rva != 0 ? Offset(sections, rva) : std::nullopt;
  for (int i = 0; descriptor && i < kImportsRead; ++i, *descriptor += import_descriptor::kSize) {
    std::optional<uint32_t> nameRva = image.U32(*descriptor + import_descriptor::kName);
    if (!nameRva || *nameRva == 0) break;
    std::optional<uint64_t> nameAt = Offset(sections, *nameRva);
    if (!nameAt) break;
    std::optional<std::string> name = image.Text(*nameAt, kImportNameRead);
    if (!name) break;
    imports.push_back(std::move(*name));
  }
  return imports;
}

}  // namespace

UnzDllFacts ReadUnzDll(std::string_view bytes) {
  BytesFile file(bytes);
  return ReadUnzDll(file);
}

UnzDllFacts ReadUnzDll(unzip::ArchiveFile& file) {
  UnzDllFacts facts;
  Image image(file);
  std::optional<Headers> headers = ReadHeaders(image);
  if (!headers) {
    facts.problem = "not a 32-bit Windows DLL";
    return facts;
  }
  Record optional(image.Bytes(headers->optional, optional_header::kImportDirectory + 4));
  uint32_t directoryCount = optional.U32(optional_header::kDirectoryCount).value_or(0);
  uint32_t exportRva =
      directoryCount > 0 ? optional.U32(optional_header::kExportDirectory).value_or(0) : 0;
  uint32_t importRva =
      directoryCount > 1 ? optional.U32(optional_header::kImportDirectory).value_or(0) : 0;
  std::vector<Section> sections = ReadSections(image, *headers);

  Exports exports(image, sections, exportRva);
  std::optional<uint64_t> exec = exports.Find("UnzDllExec");
  std::optional<uint64_t> version = exports.Find("GetUnzDllVersion");
  if (!exec || !version) {
    facts.problem = std::string("does not export ") +
                    (!exec && !version ? "UnzDllExec and GetUnzDllVersion"
                     : !exec           ? "UnzDllExec"
                                       : "GetUnzDllVersion");
    return facts;
  }
  facts.version = ReturnedConstant(image, *version);
  facts.imports = ReadImports(image, sections, importRva);
  return facts;
}

}  // namespace kitcheck
