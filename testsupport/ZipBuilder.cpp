#include "testsupport/ZipBuilder.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace testzip {
namespace {

void Add16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Add32(std::string& out, uint32_t v) {
  Add16(out, v & 0xFFFF);
  Add16(out, v >> 16);
}
void Add64(std::string& out, uint64_t v) {
  Add32(out, static_cast<uint32_t>(v));
  Add32(out, static_cast<uint32_t>(v >> 32));
}

std::string Deflate(std::string_view data) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int status = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

uint16_t DosTimeField(const DosTime& t) {
  return static_cast<uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
}
uint16_t DosDateField(const DosTime& t) {
  return static_cast<uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
}

}  // namespace

ZipBuilder& ZipBuilder::AddFile(std::string name, std::string_view data, EntryOptions options) {
  items_.push_back({std::move(name), std::string(data), std::move(options)});
  return *this;
}

ZipBuilder& ZipBuilder::AddDirectory(std::string name, EntryOptions options) {
  options.method = Method::Stored;
  if (options.externalAttributes == (0100644u << 16)) {
    options.externalAttributes = (040755u << 16) | 0x10;
  }
  items_.push_back({std::move(name), {}, std::move(options)});
  return *this;
}

ZipBuilder& ZipBuilder::AddSymlink(std::string name, std::string_view target) {
  EntryOptions options;
  options.method = Method::Stored;
  options.externalAttributes = 0120777u << 16;
  items_.push_back({std::move(name), std::string(target), options});
  return *this;
}

ZipBuilder& ZipBuilder::SetComment(std::string comment) {
  comment_ = std::move(comment);
  return *this;
}

ZipBuilder& ZipBuilder::ForceZip64End() {
  zip64End_ = true;
  return *this;
}

ZipBuilder& ZipBuilder::Prefix(std::string bytes) {
  prefix_ = std::move(bytes);
  return *this;
}

std::string ZipBuilder::Build(ArchiveLayout* layout) const {
  std::string out = prefix_;
  std::string central;
  ArchiveLayout where;
  const uint64_t base = prefix_.size();
  for (const Item& item : items_) {
    const EntryOptions& o = item.options;
    std::string data = o.method == Method::Deflated ? Deflate(item.data) : item.data;
    uint16_t method = o.methodCode ? *o.methodCode : (o.method == Method::Deflated ? 8 : 0);
    uint32_t crc = Crc32(item.data);
    uint16_t flags = 0;
    if (o.encrypted) flags |= 1u << 0;
    if (o.dataDescriptor) flags |= 1u << 3;
    if (o.utf8) flags |= 1u << 11;
    uint64_t offset = out.size() - base;

    std::string extra;
    if (o.unixTime) {
      Add16(extra, 0x5455);
      Add16(extra, 5);
      extra += '\x01';
      Add32(extra, static_cast<uint32_t>(*o.unixTime));
    }
    if (o.ntfsTime) {
      Add16(extra, 0x000a);
      Add16(extra, 32);
      Add32(extra, 0);
      Add16(extra, 1);
      Add16(extra, 24);
      Add64(extra, *o.ntfsTime);
      Add64(extra, *o.ntfsTime);
      Add64(extra, *o.ntfsTime);
    }

    // Local header.
    EntryLayout entry;
    entry.localHeader = out.size();
    std::string localExtra;
    if (o.zip64) {
      Add16(localExtra, 0x0001);
      Add16(localExtra, 16);
      Add64(localExtra, item.data.size());
      Add64(localExtra, data.size());
    }
    localExtra += extra + o.localExtra;
    Add32(out, 0x04034b50);
    Add16(out, o.zip64 ? 45 : 20);
    Add16(out, flags);
    Add16(out, method);
    Add16(out, DosTimeField(o.dosTime));
    Add16(out, DosDateField(o.dosTime));
    bool deferred = o.dataDescriptor;
    Add32(out, deferred ? 0 : crc);
    Add32(out, o.zip64 ? 0xFFFFFFFF : (deferred ? 0 : static_cast<uint32_t>(data.size())));
    Add32(out, o.zip64 ? 0xFFFFFFFF : (deferred ? 0 : static_cast<uint32_t>(item.data.size())));
    Add16(out, static_cast<uint32_t>(item.name.size()));
    Add16(out, static_cast<uint32_t>(localExtra.size()));
    out += item.name;
    out += localExtra;
    entry.data = out.size();
    entry.compressedSize = data.size();
    out += data;
    if (o.dataDescriptor) {
      if (o.descriptorSignature) Add32(out, 0x08074b50);
      Add32(out, crc);
      if (o.zip64) {
        Add64(out, data.size());
        Add64(out, item.data.size());
      } else {
        Add32(out, static_cast<uint32_t>(data.size()));
        Add32(out, static_cast<uint32_t>(item.data.size()));
      }
    }

    // Central record.
    std::string centralExtra;
    bool bigOffset = offset > 0xFFFFFFFEu;
    if (o.zip64 || bigOffset) {
      Add16(centralExtra, 0x0001);
      Add16(centralExtra, o.zip64 ? 24 : 8);
      if (o.zip64) {
        Add64(centralExtra, item.data.size());
        Add64(centralExtra, data.size());
      }
      Add64(centralExtra, offset);
    }
    centralExtra += extra + o.centralExtra;
    entry.centralHeader = central.size();  // made absolute below
    Add32(central, 0x02014b50);
    Add16(central, o.versionMadeBy);
    Add16(central, o.zip64 ? 45 : 20);
    Add16(central, flags);
    Add16(central, method);
    Add16(central, DosTimeField(o.dosTime));
    Add16(central, DosDateField(o.dosTime));
    Add32(central, crc);
    Add32(central, o.zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(data.size()));
    Add32(central, o.zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(item.data.size()));
    Add16(central, static_cast<uint32_t>(item.name.size()));
    Add16(central, static_cast<uint32_t>(centralExtra.size()));
    Add16(central, 0);
    Add16(central, 0);
    Add16(central, 0);
    Add32(central, o.externalAttributes);
    Add32(central, (o.zip64 || bigOffset) ? 0xFFFFFFFF : static_cast<uint32_t>(offset));
    central += item.name;
    central += centralExtra;
    where.entries.push_back(entry);
  }

  uint64_t centralOffset = out.size() - base;
  where.centralDirectory = out.size();
  for (EntryLayout& e : where.entries) e.centralHeader += out.size();
  out += central;
  uint64_t count = items_.size();
  bool zip64 = zip64End_ || count > 0xFFFE || centralOffset > 0xFFFFFFFEu;
  if (zip64) {
    uint64_t recordOffset = out.size() - base;
    Add32(out, 0x06064b50);
    Add64(out, 44);
    Add16(out, 45);
    Add16(out, 45);
    Add32(out, 0);
    Add32(out, 0);
    Add64(out, count);
    Add64(out, count);
    Add64(out, central.size());
    Add64(out, centralOffset);
    Add32(out, 0x07064b50);
    Add32(out, 0);
    Add64(out, recordOffset);
    Add32(out, 1);
  }
  where.endRecord = out.size();
  Add32(out, 0x06054b50);
  Add16(out, 0);
  Add16(out, 0);
  uint32_t count16 = zip64 ? 0xFFFF : static_cast<uint32_t>(count);
  Add16(out, count16);
  Add16(out, count16);
  Add32(out, zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(central.size()));
  Add32(out, zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(centralOffset));
  Add16(out, static_cast<uint32_t>(comment_.size()));
  out += comment_;
  if (layout != nullptr) *layout = std::move(where);
  return out;
}

void ZipBuilder::WriteTo(const std::filesystem::path& path) const { WriteBytes(path, Build()); }

void PutU16(std::string& bytes, uint64_t at, uint16_t value) {
  bytes.at(at) = static_cast<char>(value & 0xFF);
  bytes.at(at + 1) = static_cast<char>(value >> 8);
}

void PutU32(std::string& bytes, uint64_t at, uint32_t value) {
  PutU16(bytes, at, static_cast<uint16_t>(value));
  PutU16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

uint32_t GetU32(const std::string& bytes, uint64_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return v;
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(file), {});
}

uint32_t Crc32(std::string_view data) {
  return static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string UnicodePathExtra(std::string_view headerName, std::string_view utf8Name) {
  std::string extra;
  Add16(extra, 0x7075);
  Add16(extra, static_cast<uint32_t>(5 + utf8Name.size()));
  extra += '\x01';
  Add32(extra, Crc32(headerName));
  extra += utf8Name;
  return extra;
}

}  // namespace testzip
