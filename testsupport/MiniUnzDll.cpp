/*
 * Builds a small 32-bit DLL image in a string by writing header fields, export tables, code and
 * import tables at fixed offsets. The offsets depend on each other and on the constants in the
 * header, so a part that moves must be changed in all of these places.
 */
#include "testsupport/MiniUnzDll.h"

namespace testdll {

// Writes the low byte first: 0x014C becomes 4C 01. The image must already reach past at + 1, for
// it is not grown.
void Put16(std::string& image, size_t at, uint16_t value) {
  image[at] = static_cast<char>(value & 0xFF);
  image[at + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string& image, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Headers, one section holding the export directory, its tables, the names and the code.
std::string MiniUnzDll(uint32_t version, bool exportExec, bool exportVersion,
                       const std::vector<std::string>& imports) {
  std::string image(0x600, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  Put32(image, 0x3C, 0x40);
  image.replace(0x40, 4, std::string("PE\0\0", 4));
  Put16(image, 0x44, 0x014C);  // i386
  Put16(image, 0x46, 1);       // one section
  Put16(image, 0x54, 0xE0);    // optional header size
  Put16(image, 0x56, 0x2102);  // DLL, 32-bit, executable
  const size_t optional = 0x58;
  Put16(image, optional, 0x010B);
  Put32(image, optional + 92, 16);
  Put32(image, optional + 96, 0x1000);
  Put32(image, optional + 100, 0x100);
  const size_t section = optional + 0xE0;
  image.replace(section, 6, ".edata");
  Put32(image, section + 8, 0x400);
  Put32(image, section + 12, 0x1000);
  Put32(image, section + 16, 0x400);
  Put32(image, section + 20, 0x200);
  // Turns an address in the loaded section into a file offset: the section loads at 0x1000 and is
  // stored at 0x200, so 0x1040 is found at 0x240.
  auto at = [](uint32_t rva) { return static_cast<size_t>(rva - 0x1000 + 0x200); };
  Put32(image, at(0x1000) + 20, 2);
  Put32(image, at(0x1000) + 24, 2);
  Put32(image, at(0x1000) + 28, 0x1040);
  Put32(image, at(0x1000) + 32, 0x1050);
  Put32(image, at(0x1000) + 36, 0x1060);
  Put32(image, at(0x1040), 0x1100);
  Put32(image, at(0x1040) + 4, 0x1110);
  Put32(image, at(0x1050), 0x1080);
  Put32(image, at(0x1050) + 4, 0x10A0);
  Put16(image, at(0x1060), 0);
  Put16(image, at(0x1060) + 2, 1);
  image.replace(at(0x1080), 16, exportVersion ? "GetUnzDllVersion" : "GetOtherVersion_");
  image.replace(at(0x10A0), 10, exportExec ? "UnzDllExec" : "UnzDllRun_");
  image[at(0x1100)] = static_cast<char>(0xB8);
  Put32(image, at(0x1100) + 1, version);
  image[at(0x1100) + 5] = static_cast<char>(0xC3);
  image[at(0x1110)] = static_cast<char>(0xC3);
  // Import descriptors at 0x1180 (20 bytes each, a zero one last), their names from 0x1200.
  Put32(image, optional + 104, 0x1180);
  // The size includes the closing zero descriptor: two imports take 60 bytes. Up to five imports
  // fit before the names begin at 0x1200.
  Put32(image, optional + 108, static_cast<uint32_t>(20 * (imports.size() + 1)));
  uint32_t nameRva = 0x1200;
  for (size_t i = 0; i < imports.size(); ++i) {
    Put32(image, at(0x1180) + 20 * i + 12, nameRva);
    image.replace(at(nameRva), imports[i].size(), imports[i]);
    // One byte more than the name keeps a zero from the blank image as its end: after
    // "KERNEL32.dll" the next name starts at 0x120D.
    nameRva += static_cast<uint32_t>(imports[i].size() + 1);
  }
  return image;
}

}  // namespace testdll
