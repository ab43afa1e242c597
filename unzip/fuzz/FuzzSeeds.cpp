// Writes seed archives for the fuzzer with the tests' builder: every feature the reader
// knows (ZIP64 fields and records, descriptors, extras, prefixes, UTF-8 names) appears once.
//   zip_fuzz_seeds FOLDER

#include <string>

#include "testsupport/ZipBuilder.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string folder = argv[1];
  using testzip::EntryOptions;
  EntryOptions stored, descriptor, zip64, times, utf8, bare;
  stored.method = testzip::Method::Stored;
  descriptor.dataDescriptor = true;
  bare.dataDescriptor = true;
  bare.descriptorSignature = false;
  zip64.zip64 = true;
  zip64.dataDescriptor = true;
  times.unixTime = 1600000000;
  times.ntfsTime = 132000000000000000ULL;
  utf8.utf8 = true;
  utf8.centralExtra = testzip::UnicodePathExtra("x", "y");

  testzip::ZipBuilder mixed;
  mixed.AddDirectory("dir/")
      .AddFile("dir/stored.txt", "stored bytes", stored)
      .AddFile("deflated.txt", std::string(2000, 'x') + "end")
      .AddFile("descriptor.txt", "with descriptor", descriptor)
      .AddFile("bare.txt", "descriptor without signature", bare)
      .AddFile("times.txt", "t", times)
      .AddFile("\xC3\xBC.txt", "utf8", utf8)
      .AddSymlink("link", "target")
      .SetComment("seed");
  mixed.WriteTo(folder + "/seed-mixed.zip");

  testzip::ZipBuilder big;
  big.AddFile("zip64.bin", std::string(5000, 'z'), zip64).ForceZip64End();
  big.WriteTo(folder + "/seed-zip64.zip");

  testzip::ZipBuilder prefixed;
  prefixed.Prefix("MZ stub of a self-extractor").AddFile("in.txt", "inside").ForceZip64End();
  prefixed.WriteTo(folder + "/seed-prefix.zip");
  return 0;
}
