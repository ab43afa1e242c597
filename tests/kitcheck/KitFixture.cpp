#include "tests/kitcheck/KitFixture.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "testsupport/MiniUnzDll.h"

namespace kitfixture {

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
  testdll::Put32(dll, 0x3C, 0xFFFFFFF0);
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

void GrowLibrary(const Kit& kit) {
  std::filesystem::resize_file(kit.Folder() / "UNZDLL.DLL", uintmax_t{1} << 30);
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
         "installing, and the uninstaller would too (line 2)\n"
         "warning: Setup.Cfg [Settings] ReadMe: \"ReadMe.txt\" is not in the kit folder (line 7)\n"
         "error: Payroll.zip: 1 of 2 entries is encrypted, which Setup cannot extract; rebuild the "
         "archive without a password: Help/Payroll.txt\n"
         "error: Payroll.zip: no Uninstall.Exe at the top of the archive, so the uninstall entry "
         "would start nothing; Setup refuses the kit when OK is pressed (unless started with "
         "\"network\")\n"
         "error: Setup.Cfg [UnRegistry] RootKey: \"HKCU\" is neither \"HKEY_CURRENT_USER\" nor "
         "\"HKEY_LOCAL_MACHINE\" (letter case counts) (line 14)\n"
         "4 errors, 1 warning\n";
}

}  // namespace kitfixture
