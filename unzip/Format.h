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
