#include "kitcheck/PeImage.h"

#include <algorithm>
#include <vector>

namespace kitcheck {
namespace {

constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kCharacteristicDll = 0x2000;
constexpr uint16_t kOptionalMagicPe32 = 0x010B;

struct Section {
  uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

class Image {
 public:
  explicit Image(std::string_view bytes) : bytes_(bytes) {}
  // Offsets come from the file and may be anything: compared by what is left after them, so
  // that no sum wraps.
  bool Holds(uint64_t at, uint64_t size) const { return at <= bytes_.size() && bytes_.size() - at >= size; }
  std::optional<uint32_t> U32(uint64_t at) const {
    if (!Holds(at, 4)) return std::nullopt;
    return static_cast<uint32_t>(Byte(at)) | Byte(at + 1) << 8 | Byte(at + 2) << 16 |
           static_cast<uint32_t>(Byte(at + 3)) << 24;
  }
  std::optional<uint16_t> U16(uint64_t at) const {
    if (!Holds(at, 2)) return std::nullopt;
    return static_cast<uint16_t>(Byte(at) | Byte(at + 1) << 8);
  }
  uint32_t Byte(uint64_t at) const { return static_cast<unsigned char>(bytes_[at]); }
  size_t Size() const { return bytes_.size(); }
  std::string_view Bytes() const { return bytes_; }

 private:
  std::string_view bytes_;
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
  auto byte = [&](uint64_t i) -> int { return i < image.Size() ? static_cast<int>(image.Byte(i)) : -1; };
  bool frame = false;
  if (byte(at) == 0x55 && ((byte(at + 1) == 0x89 && byte(at + 2) == 0xE5) ||
                           (byte(at + 1) == 0x8B && byte(at + 2) == 0xEC))) {
    frame = true;
    at += 3;
  }
  if (byte(at) != 0xB8) return std::nullopt;
  std::optional<uint32_t> value = image.U32(at + 1);
  at += 5;
  if (frame) {
    if (byte(at) != 0x5D) return std::nullopt;
    ++at;
  }
  if (byte(at) != 0xC3) return std::nullopt;
  return value;
}

}  // namespace

UnzDllFacts ReadUnzDll(std::string_view bytes) {
  UnzDllFacts facts;
  Image image(bytes);
  const char* notDll = "not a 32-bit Windows DLL";
  if (image.Size() < 0x40 || bytes.substr(0, 2) != "MZ") {
    facts.problem = notDll;
    return facts;
  }
  uint64_t pe = image.U32(0x3C).value_or(0);
  if (pe == 0 || !image.Holds(pe, 24) || bytes.substr(pe, 4) != std::string_view("PE\0\0", 4)) {
    facts.problem = notDll;
    return facts;
  }
  uint16_t machine = image.U16(pe + 4).value_or(0);
  uint16_t sectionCount = image.U16(pe + 6).value_or(0);
  uint16_t optionalSize = image.U16(pe + 20).value_or(0);
  uint16_t characteristics = image.U16(pe + 22).value_or(0);
  uint64_t optional = pe + 24;
  uint64_t table = optional + optionalSize;
  // The loader refuses a file whose headers or section table it cannot read whole.
  if (machine != kMachineI386 || (characteristics & kCharacteristicDll) == 0 ||
      image.U16(optional).value_or(0) != kOptionalMagicPe32 || optionalSize < 104 ||
      !image.Holds(optional, optionalSize) || !image.Holds(table, 40ull * sectionCount)) {
    facts.problem = notDll;
    return facts;
  }
  uint32_t directoryCount = image.U32(optional + 92).value_or(0);
  uint32_t exportRva = directoryCount > 0 ? image.U32(optional + 96).value_or(0) : 0;

  std::vector<Section> sections;
  for (uint16_t i = 0; i < sectionCount; ++i) {
    uint64_t s = table + 40ull * i;
    auto virtualSize = image.U32(s + 8), virtualAddress = image.U32(s + 12);
    auto rawSize = image.U32(s + 16), rawOffset = image.U32(s + 20);
    if (!virtualSize || !virtualAddress || !rawSize || !rawOffset) break;
    sections.push_back({*virtualAddress, *virtualSize, *rawOffset, *rawSize});
  }

  std::optional<uint64_t> exports = exportRva != 0 ? Offset(sections, exportRva) : std::nullopt;
  uint32_t nameCount = exports ? image.U32(*exports + 24).value_or(0) : 0;
  auto functions = exports ? Offset(sections, image.U32(*exports + 28).value_or(0)) : std::nullopt;
  auto names = exports ? Offset(sections, image.U32(*exports + 32).value_or(0)) : std::nullopt;
  auto ordinals = exports ? Offset(sections, image.U32(*exports + 36).value_or(0)) : std::nullopt;
  auto find = [&](std::string_view wanted) -> std::optional<uint64_t> {
    if (!functions || !names || !ordinals) return std::nullopt;
    for (uint32_t i = 0; i < nameCount && i < 65536; ++i) {
      auto nameAt = Offset(sections, image.U32(*names + 4ull * i).value_or(0));
      if (!nameAt || !image.Holds(*nameAt, wanted.size() + 1)) continue;
      if (bytes.substr(*nameAt, wanted.size()) != wanted || bytes[*nameAt + wanted.size()] != '\0') {
        continue;
      }
      auto ordinal = image.U16(*ordinals + 2ull * i);
      if (!ordinal) return std::nullopt;
      auto rva = image.U32(*functions + 4ull * *ordinal);
      return rva ? Offset(sections, *rva) : std::nullopt;
    }
    return std::nullopt;
  };
  std::optional<uint64_t> exec = find("UnzDllExec");
  std::optional<uint64_t> version = find("GetUnzDllVersion");
  if (!exec || !version) {
    facts.problem = std::string("does not export ") +
                    (!exec && !version ? "UnzDllExec and GetUnzDllVersion"
                     : !exec           ? "UnzDllExec"
                                       : "GetUnzDllVersion");
    return facts;
  }
  facts.version = ReturnedConstant(image, *version);

  uint32_t importRva = directoryCount > 1 ? image.U32(optional + 104).value_or(0) : 0;
  std::optional<uint64_t> descriptor = importRva != 0 ? Offset(sections, importRva) : std::nullopt;
  for (int i = 0; descriptor && i < 256; ++i, *descriptor += 20) {
    std::optional<uint32_t> nameRva = image.U32(*descriptor + 12);
    if (!nameRva || *nameRva == 0) break;
    std::optional<uint64_t> name = Offset(sections, *nameRva);
    if (!name || !image.Holds(*name, 1)) break;
    size_t end = bytes.find('\0', *name);
    if (end == std::string_view::npos) break;
    facts.imports.emplace_back(bytes.substr(*name, end - *name));
  }
  return facts;
}

}  // namespace kitcheck
