#pragma once
// Record signatures, field sizes and flag bits of the ZIP format, by name.

#include <cstdint>

namespace unzip::format {

inline constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr uint32_t kEndRecordSignature = 0x06054b50;
inline constexpr uint32_t kZip64EndRecordSignature = 0x06064b50;
inline constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
inline constexpr uint32_t kDataDescriptorSignature = 0x08074b50;

inline constexpr uint32_t kLocalHeaderSize = 30;
inline constexpr uint32_t kCentralHeaderSize = 46;
inline constexpr uint32_t kEndRecordSize = 22;
inline constexpr uint32_t kZip64EndRecordSize = 56;
inline constexpr uint32_t kZip64LocatorSize = 20;
// Where each field starts, counted from the record's signature: the format's own tables. The
// parsers read the fields in this order; the tests patch a field of a good archive by name.
namespace local_header {
inline constexpr uint32_t kVersionNeeded = 4;
inline constexpr uint32_t kFlags = 6;
inline constexpr uint32_t kMethod = 8;
inline constexpr uint32_t kDosTime = 10;
inline constexpr uint32_t kDosDate = 12;
inline constexpr uint32_t kCrc32 = 14;
inline constexpr uint32_t kCompressedSize = 18;
inline constexpr uint32_t kSize = 22;
inline constexpr uint32_t kNameLength = 26;
inline constexpr uint32_t kExtraLength = 28;
}  // namespace local_header

namespace central_header {
inline constexpr uint32_t kVersionMadeBy = 4;
inline constexpr uint32_t kVersionNeeded = 6;
inline constexpr uint32_t kFlags = 8;
inline constexpr uint32_t kMethod = 10;
inline constexpr uint32_t kDosTime = 12;
inline constexpr uint32_t kDosDate = 14;
inline constexpr uint32_t kCrc32 = 16;
inline constexpr uint32_t kCompressedSize = 20;
inline constexpr uint32_t kSize = 24;
inline constexpr uint32_t kNameLength = 28;
inline constexpr uint32_t kExtraLength = 30;
inline constexpr uint32_t kCommentLength = 32;
inline constexpr uint32_t kDiskStart = 34;
inline constexpr uint32_t kInternalAttributes = 36;
inline constexpr uint32_t kExternalAttributes = 38;
inline constexpr uint32_t kLocalHeaderOffset = 42;
}  // namespace central_header

namespace end_record {
inline constexpr uint32_t kDisk = 4;
inline constexpr uint32_t kDirectoryDisk = 6;
inline constexpr uint32_t kEntriesOnDisk = 8;
inline constexpr uint32_t kEntries = 10;
inline constexpr uint32_t kDirectorySize = 12;
inline constexpr uint32_t kDirectoryOffset = 16;
inline constexpr uint32_t kCommentLength = 20;
}  // namespace end_record

namespace zip64_end_record {
inline constexpr uint32_t kRecordSize = 4;  // of the rest of the record, from the next field
inline constexpr uint32_t kVersionMadeBy = 12;
inline constexpr uint32_t kVersionNeeded = 14;
inline constexpr uint32_t kDisk = 16;
inline constexpr uint32_t kDirectoryDisk = 20;
inline constexpr uint32_t kEntriesOnDisk = 24;
inline constexpr uint32_t kEntries = 32;
inline constexpr uint32_t kDirectorySize = 40;
inline constexpr uint32_t kDirectoryOffset = 48;
}  // namespace zip64_end_record

namespace zip64_locator {
inline constexpr uint32_t kRecordDisk = 4;
inline constexpr uint32_t kRecordOffset = 8;
inline constexpr uint32_t kDiskCount = 16;
}  // namespace zip64_locator

// A data descriptor with its signature and 4-byte sizes.
namespace data_descriptor {
inline constexpr uint32_t kCrc32 = 4;
inline constexpr uint32_t kCompressedSize = 8;
inline constexpr uint32_t kSize = 12;
}  // namespace data_descriptor

static_assert(local_header::kExtraLength + 2 == kLocalHeaderSize);
static_assert(central_header::kLocalHeaderOffset + 4 == kCentralHeaderSize);
static_assert(end_record::kCommentLength + 2 == kEndRecordSize);
static_assert(zip64_end_record::kDirectoryOffset + 8 == kZip64EndRecordSize);
static_assert(zip64_locator::kDiskCount + 4 == kZip64LocatorSize);

// The end record's comment is at most 65,535 bytes, so the record starts within this many
// bytes of the end of the file.
inline constexpr uint32_t kEndRecordSearchSpan = kEndRecordSize + 0xFFFF;

// A 32-bit field that holds this value has its real value in the ZIP64 extra field.
inline constexpr uint32_t kZip64Marker32 = 0xFFFFFFFF;
inline constexpr uint16_t kZip64Marker16 = 0xFFFF;

// General-purpose flag bits.
inline constexpr uint16_t kFlagEncrypted = 1u << 0;
inline constexpr uint16_t kFlagDataDescriptor = 1u << 3;
inline constexpr uint16_t kFlagStrongEncryption = 1u << 6;
inline constexpr uint16_t kFlagUtf8 = 1u << 11;
inline constexpr uint16_t kFlagMaskedHeaders = 1u << 13;

// Compression methods this engine decodes.
inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;

// Extra field identifiers.
inline constexpr uint16_t kExtraZip64 = 0x0001;
inline constexpr uint16_t kExtraNtfs = 0x000a;
inline constexpr uint16_t kExtraExtendedTimestamp = 0x5455;
inline constexpr uint16_t kExtraUnicodePath = 0x7075;
inline constexpr uint16_t kNtfsTagTimes = 0x0001;

// "Version made by" high byte: the host whose attributes fill the external attributes.
inline constexpr uint8_t kHostUnix = 3;
inline constexpr uint32_t kUnixTypeMask = 0170000;
inline constexpr uint32_t kUnixTypeLink = 0120000;
inline constexpr uint32_t kUnixTypeDirectory = 0040000;
inline constexpr uint32_t kDosAttributeDirectory = 0x10;

}  // namespace unzip::format
