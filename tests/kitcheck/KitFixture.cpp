#include "tests/kitcheck/KitFixture.h"

#include <fstream>
#include <stdexcept>

namespace kitfixture {

void Put16(std::string& image, size_t at, uint16_t value) {
  image[at] = static_cast<char>(value & 0xFF);
  image[at + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string& image, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string GoodConfig() {
  return "[Settings]\r\n"
         "AppName=Payroll\r\n"
         "Version=2.1\r\n"
         "InstallPath=Payroll\r\n"
         "ZipName=Payroll.zip\r\n"
         "RegFile=Payroll.reg\r\n"
         "ReadMe=ReadMe.txt\r\n"
         "DontReplace=Data.zip\r\n"
         "DontReplace2=Reports.zip\r\n"
         "[Icons]\r\n"
         "Payroll.exe=Payroll\r\n"
         "Help\\Payroll.txt=Payroll Help\r\n"
         "[UnRegistry]\r\n"
         "RootKey=HKEY_CURRENT_USER\r\n"
         "OpenKey=Software\\Payroll\r\n"
         "KeyValue=DataDir\r\n";
}

testzip::ZipBuilder GoodMainArchive() {
  testzip::ZipBuilder zip;
  zip.AddFile("Payroll.exe", "MZ payroll program");
  zip.AddFile("Uninstall.exe", "MZ uninstaller");
  zip.AddDirectory("Help/");
  zip.AddFile("Help/Payroll.txt", "Start Payroll from the Start menu.\r\n");
  return zip;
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
  Put32(image, optional + 108, static_cast<uint32_t>(20 * (imports.size() + 1)));
  uint32_t nameRva = 0x1200;
  for (size_t i = 0; i < imports.size(); ++i) {
    Put32(image, at(0x1180) + 20 * i + 12, nameRva);
    image.replace(at(nameRva), imports[i].size(), imports[i]);
    nameRva += static_cast<uint32_t>(imports[i].size() + 1);
  }
  return image;
}

Kit::Kit(std::filesystem::path folder, const std::string& unzdll) : folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
  Write("Setup.exe", "MZ installer");
  Write("UNZDLL.DLL", unzdll);
  Write("Setup.Cfg", GoodConfig());
  WriteMain(GoodMainArchive());
  testzip::ZipBuilder data;
  data.AddFile("employees.csv", "Id;Name\r\n1;Ada\r\n");
  data.WriteTo(folder_ / "Data.zip");
  testzip::ZipBuilder reports;
  reports.AddFile("monthly.txt", "Monthly report template\r\n");
  reports.WriteTo(folder_ / "Reports.zip");
  Write("Payroll.reg", "REGEDIT4\r\n");
  Write("ReadMe.txt", "Payroll 2.1\r\n");
}

void Kit::Write(const std::string& name, const std::string& bytes) const {
  testzip::WriteBytes(folder_ / name, bytes);
}

void Kit::Remove(const std::string& name) const { std::filesystem::remove(folder_ / name); }

void Kit::EditConfig(const std::string& from, const std::string& to) const {
  std::string config = testzip::ReadBytes(folder_ / "Setup.Cfg");
  size_t at = config.find(from);
  if (at == std::string::npos) throw std::runtime_error("not in Setup.Cfg: " + from);
  config.replace(at, from.size(), to);
  Write("Setup.Cfg", config);
}

void Kit::WriteMain(const testzip::ZipBuilder& archive) const { archive.WriteTo(folder_ / "Payroll.zip"); }

std::string DeepestName() {
  std::string name;
  for (int i = 0; i < 32767; ++i) name += "a/";
  return name + "a";
}

void MakeHostile(const Kit& kit) {
  std::string dll(64, '\0');
  dll[0] = 'M';
  dll[1] = 'Z';
  Put32(dll, 0x3C, 0xFFFFFFF0);
  kit.Write("UNZDLL.DLL", dll);
  testzip::ZipBuilder main = GoodMainArchive();
  main.AddFile(DeepestName(), "deep");
  kit.WriteMain(main);
}

std::string HostileReport() {
  return "error: UNZDLL.DLL: not a 32-bit Windows DLL; Setup reports \"UNZDLL.DLL not found!\" and "
         "extracts nothing\n"
         "error: Payroll.zip: " + DeepestName() + ": unsafe name (name longer than a Windows path can be)\n"
         "2 errors, 0 warnings\n";
}

void BreakSeveralWays(const Kit& kit) {
  kit.EditConfig("AppName=Payroll", "AppName=CON");
  kit.EditConfig("RootKey=HKEY_CURRENT_USER", "RootKey=HKCU");
  kit.Remove("ReadMe.txt");
  testzip::ZipBuilder main;
  main.AddFile("Payroll.exe", "MZ payroll program");
  testzip::EntryOptions encrypted;
  encrypted.encrypted = true;
  main.AddFile("Help/Payroll.txt", "secret", encrypted);
  kit.WriteMain(main);
}

std::string SeveralProblemsReport() {
  return "error: Setup.Cfg [Settings] AppName: \"CON\" is a device name; Setup refuses it before "
         "installing, and the uninstaller would too\n"
         "warning: Setup.Cfg [Settings] ReadMe: \"ReadMe.txt\" is not in the kit folder\n"
         "error: Payroll.zip: 1 of 2 entries is encrypted, which Setup cannot extract; rebuild the "
         "archive without a password: Help/Payroll.txt\n"
         "error: Payroll.zip: no Uninstall.Exe at the top of the archive; the uninstall entry "
         "would point at nothing\n"
         "error: Setup.Cfg [UnRegistry] RootKey: \"HKCU\" is neither \"HKEY_CURRENT_USER\" nor "
         "\"HKEY_LOCAL_MACHINE\" (letter case counts)\n"
         "4 errors, 1 warning\n";
}

}  // namespace kitfixture
