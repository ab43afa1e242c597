// The checker natively: one broken kit per problem with the exact line expected, a kit with
// several problems, the JSON form and the exit statuses of the kitcheck command.

#include "kitcheck/KitCheck.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <new>
#include <unistd.h>

#include "tests/kitcheck/KitFixture.h"
#include "testsupport/MiniUnzDll.h"

namespace {

using kitfixture::Kit;
namespace fs = std::filesystem;

class KitCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kitcheck-" + std::to_string(::getpid()) + "-" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  Kit MakeKit(const std::string& name) {
    return Kit(root_ / name, testdll::MiniUnzDll(0x00010000));
  }

  std::vector<std::string> Lines(const Kit& kit) {
    std::unique_ptr<kitcheck::KitFolder> folder = kitcheck::OpenKitFolder(kit.Folder().string());
    std::vector<std::string> lines;
    for (const kitcheck::Finding& f : kitcheck::CheckKit(*folder).findings) {
      lines.push_back(kitcheck::FormatLine(f));
    }
    return lines;
  }

  // Runs the kitcheck command, after `limits` (shell commands) when given; its output and
  // exit status.
  std::pair<std::string, int> Run(const std::string& arguments, const std::string& limits = "") {
    std::string command = limits + std::string(KITCHECK_PROGRAM) + " " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    int status = ::pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  }

  fs::path root_;
};

struct BrokenKit {
  BrokenKit(const char* n, std::function<void(const Kit&)> c, std::string line)
      : name(n), change(std::move(c)), expected{std::move(line)} {}
  BrokenKit(const char* n, std::function<void(const Kit&)> c, std::vector<std::string> lines)
      : name(n), change(std::move(c)), expected(std::move(lines)) {}
  const char* name;
  std::function<void(const Kit&)> change;
  std::vector<std::string> expected;
};

using testdll::kMiniExports;
using testdll::kMiniFunctions;
using testdll::kMiniHeader;
using testdll::kMiniSection;
using testdll::kMiniSectionCount;
using testdll::Put16;
using testdll::Put32;

const char kNotDll[] =
    "error: UNZDLL.DLL: not a 32-bit Windows DLL; Setup reports \"UNZDLL.DLL not found!\" and "
    "extracts nothing";
const char kNoExports[] =
    "error: UNZDLL.DLL: does not export UnzDllExec and GetUnzDllVersion; Setup reports \"UNZDLL.DLL "
    "not found!\" and extracts nothing";

// The kit's good UNZDLL.DLL with some of its bytes changed.
std::string MiniWith(const std::function<void(std::string&)>& change) {
  std::string dll = testdll::MiniUnzDll(0x00010000);
  change(dll);
  return dll;
}

testzip::ZipBuilder MainWith(const std::function<void(testzip::ZipBuilder&)>& add) {
  testzip::ZipBuilder zip = kitfixture::GoodMainArchive();
  add(zip);
  return zip;
}

// A kit whose main archive holds Packed.bin, stored under the method code given.
std::function<void(const Kit&)> PackedIn(uint16_t method) {
  return [method](const Kit& k) {
    testzip::EntryOptions o;
    o.methodCode = method;
    k.WriteMain(MainWith([&](auto& z) { z.AddFile("Packed.bin", "x", o); }));
  };
}

// Names the data archive of Setting (as it is in the clean kit, "Key=Name.zip") Relative
// instead, and moves the kit's archive there, inside the kit or above it.
void MoveDataArchive(const Kit& kit, const std::string& setting, const std::string& relative) {
  std::string path = relative;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  fs::path to = (kit.Folder() / path).lexically_normal();
  fs::create_directories(to.parent_path());
  fs::rename(kit.Folder() / setting.substr(setting.find('=') + 1), to);
  kit.EditConfig(setting, setting.substr(0, setting.find('=') + 1) + relative);
}

std::vector<BrokenKit> BrokenKits() {
  using testzip::EntryOptions;
  return {
      {"no Setup.Cfg", [](const Kit& k) { k.Remove("Setup.Cfg"); },
       "error: Setup.Cfg: not in the kit folder; Setup reads every setting as empty and installs nothing"},
      {"no Setup.exe", [](const Kit& k) { k.Remove("Setup.exe"); },
       "error: Setup.exe: not in the kit folder"},
      {"no UNZDLL.DLL", [](const Kit& k) { k.Remove("UNZDLL.DLL"); },
       "error: UNZDLL.DLL: not in the kit folder; Setup reports \"UNZDLL.DLL not found!\" and extracts nothing"},
      {"UNZDLL.DLL of another interface version",
       [](const Kit& k) { k.Write("UNZDLL.DLL", testdll::MiniUnzDll(0x00020003)); },
       "error: UNZDLL.DLL: interface version 2, Setup needs 1; Setup reports \"UNZDLL.DLL not found!\" "
       "and extracts nothing"},
      {"UNZDLL.DLL without UnzDllExec",
       [](const Kit& k) { k.Write("UNZDLL.DLL", testdll::MiniUnzDll(0x00010000, false)); },
       "error: UNZDLL.DLL: does not export UnzDllExec; Setup reports \"UNZDLL.DLL not found!\" and "
       "extracts nothing"},
      {"UNZDLL.DLL that needs a library the kit lacks",
       [](const Kit& k) {
         k.Write("UNZDLL.DLL", testdll::MiniUnzDll(0x00010000, true, true, {"KERNEL32.dll", "zlib1.dll"}));
       },
       "warning: UNZDLL.DLL: imports zlib1.dll, which is not in the kit folder; where a workstation lacks "
       "it, Setup reports \"UNZDLL.DLL not found!\""},
      {"UNZDLL.DLL that is no DLL", [](const Kit& k) { k.Write("UNZDLL.DLL", "just text"); },
       "error: UNZDLL.DLL: not a 32-bit Windows DLL; Setup reports \"UNZDLL.DLL not found!\" and "
       "extracts nothing"},
      {"UNZDLL.DLL whose PE header lies past its end",
       [](const Kit& k) {
         k.Write("UNZDLL.DLL", MiniWith([](std::string& d) { Put32(d, 0x3C, 0x10000); }));
       },
       kNotDll},
      {"UNZDLL.DLL of 64 bytes whose PE header offset wraps",
       [](const Kit& k) {
         std::string dll(64, '\0');
         dll[0] = 'M', dll[1] = 'Z';
         Put32(dll, 0x3C, 0xFFFFFFF0);
         k.Write("UNZDLL.DLL", dll);
       },
       kNotDll},
      {"UNZDLL.DLL whose optional header is cut short",
       [](const Kit& k) {
         k.Write("UNZDLL.DLL", MiniWith([](std::string& d) { d.resize(kMiniHeader + 24 + 100); }));
       },
       kNotDll},
      {"UNZDLL.DLL whose section table runs past its end",
       [](const Kit& k) {
         k.Write("UNZDLL.DLL", MiniWith([](std::string& d) { Put16(d, kMiniSectionCount, 40); }));
       },
       kNotDll},
      {"UNZDLL.DLL whose section data offset wraps",
       [](const Kit& k) {
         k.Write("UNZDLL.DLL",
                 MiniWith([](std::string& d) { Put32(d, kMiniSection + 20, 0xFFFFFFF0); }));
       },
       kNoExports},
      {"UNZDLL.DLL whose export name table offset wraps",
       [](const Kit& k) {
         k.Write("UNZDLL.DLL",
                 MiniWith([](std::string& d) { Put32(d, kMiniExports + 32, 0xFFFFFFFC); }));
       },
       kNoExports},
      {"UNZDLL.DLL whose version function's address wraps",
       [](const Kit& k) {
         k.Write("UNZDLL.DLL",
                 MiniWith([](std::string& d) { Put32(d, kMiniFunctions, 0xFFFFFFFF); }));
       },
       "error: UNZDLL.DLL: does not export GetUnzDllVersion; Setup reports \"UNZDLL.DLL not found!\" "
       "and extracts nothing"},
      {"UNZDLL.DLL whose version instruction is cut by its end",
       [](const Kit& k) {
         k.Write("UNZDLL.DLL", MiniWith([](std::string& d) {
           Put32(d, kMiniFunctions, static_cast<uint32_t>(0x1000 + d.size() - 2 - kMiniExports));
           d[d.size() - 2] = static_cast<char>(0xB8);  // mov eax, with its constant past the end
         }));
       },
       "warning: UNZDLL.DLL: the interface version that GetUnzDllVersion returns cannot be read from "
       "the file"},
      {"empty ZipName", [](const Kit& k) { k.EditConfig("ZipName=Payroll.zip", "ZipName="); },
       "error: Setup.Cfg [Settings] ZipName: empty; Setup reports \"Could Not Locate Zip File\" (line 5)"},
      {"main archive missing", [](const Kit& k) { k.Remove("Payroll.zip"); },
       "error: Setup.Cfg [Settings] ZipName: \"Payroll.zip\" is not in the kit folder; Setup reports "
       "\"Could Not Locate Zip File\" (line 5)"},
      {"main archive refused as a whole",
       [](const Kit& k) { k.Write("Payroll.zip", "not an archive"); },
       "error: Payroll.zip: refused as a whole (not a ZIP archive (no end of central directory "
       "record)); nothing is extracted"},
      {"entry with an unsafe name",
       [](const Kit& k) { k.WriteMain(MainWith([](auto& z) { z.AddFile("../evil.exe", "x"); })); },
       "error: Payroll.zip: ../evil.exe: unsafe name ('..' in path)"},
      {"entry whose name is 65,535 bytes of folders",
       [](const Kit& k) {
         k.WriteMain(MainWith([](auto& z) { z.AddFile(kitfixture::DeepestName(), "x"); }));
       },
       "error: Payroll.zip: " + kitfixture::DeepestName() +
           ": unsafe name (name longer than a Windows path can be)"},
      {"entry that is a link",
       [](const Kit& k) {
         k.WriteMain(MainWith([](auto& z) { z.AddSymlink("Link.exe", "/bin/sh"); }));
       },
       "error: Payroll.zip: Link.exe: symbolic link (not extracted)"},
      {"encrypted entry",
       [](const Kit& k) {
         EntryOptions o;
         o.encrypted = true;
         k.WriteMain(MainWith([&](auto& z) { z.AddFile("Secret.txt", "x", o); }));
       },
       "error: Payroll.zip: 1 of 5 entries is encrypted, which Setup cannot extract; rebuild the archive "
       "without a password: Secret.txt"},
      // The shortcut's target is in the archive, so only the cause is reported.
      {"encrypted entries, one of them a shortcut's target",
       [](const Kit& k) {
         EntryOptions o;
         o.encrypted = true;
         testzip::ZipBuilder z;
         z.AddFile("Uninstall.exe", "x").AddFile("Payroll.exe", "x", o).AddFile("Help/Payroll.txt", "x", o);
         k.WriteMain(z);
       },
       "error: Payroll.zip: 2 of 3 entries are encrypted, which Setup cannot extract; rebuild the archive "
       "without a password: Payroll.exe, Help/Payroll.txt"},
      {"entries in bzip2 among others",
       [](const Kit& k) {
         EntryOptions bzip2;
         bzip2.methodCode = 12;
         k.WriteMain(MainWith([&](auto& z) {
           for (const char* name : {"Forms/a.frm", "Forms/b.frm", "Forms/c.frm", "Forms/d.frm", "Forms/e.frm"}) {
             z.AddFile(name, "x", bzip2);
           }
         }));
       },
       "error: Payroll.zip: 5 of 9 entries use bzip2 (method 12), which Setup cannot extract; rebuild the "
       "archive with deflate or stored: Forms/a.frm, Forms/b.frm, Forms/c.frm and 2 more"},
      {"entry in an unknown method", PackedIn(14),
       "error: Payroll.zip: 1 of 5 entries uses LZMA (method 14), which Setup cannot extract; rebuild the "
       "archive with deflate or stored: Packed.bin"},
      {"entry in a method without a name", PackedIn(77),
       "error: Payroll.zip: 1 of 5 entries uses a method (method 77), which Setup cannot extract; rebuild "
       "the archive with deflate or stored: Packed.bin"},
      {"entry with a wrong CRC",
       [](const Kit& k) {
         testzip::ArchiveLayout layout;
         testzip::EntryOptions stored;
         stored.method = testzip::Method::Stored;
         std::string bytes = MainWith([&](auto& z) { z.AddFile("Data.bin", "payload", stored); }).Build(&layout);
         bytes[layout.entries.back().data] ^= 0x20;
         k.Write("Payroll.zip", bytes);
       },
       "error: Payroll.zip: Data.bin: CRC-32 mismatch"},
      {"entries with a wrong CRC",
       [](const Kit& k) {
         testzip::ArchiveLayout layout;
         testzip::EntryOptions stored;
         stored.method = testzip::Method::Stored;
         std::string bytes = MainWith([&](auto& z) {
                               z.AddFile("Data.bin", "payload", stored).AddFile("More.bin", "payload", stored);
                             }).Build(&layout);
         for (size_t i : {layout.entries.size() - 2, layout.entries.size() - 1})
           bytes[layout.entries[i].data] ^= 0x20;
         k.Write("Payroll.zip", bytes);
       },
       "error: Payroll.zip: CRC-32 mismatch in 2 of 6 entries: Data.bin, More.bin"},
      {"AppName a device", [](const Kit& k) { k.EditConfig("AppName=Payroll", "AppName=aux.txt"); },
       "error: Setup.Cfg [Settings] AppName: \"aux.txt\" is a device name; Setup refuses it before "
       "installing, and the uninstaller would too (line 2)"},
      {"AppName with a folder",
       [](const Kit& k) { k.EditConfig("AppName=Payroll", "AppName=Acme\\Payroll"); },
       "error: Setup.Cfg [Settings] AppName: \"Acme\\Payroll\" holds \"\\\" or \"/\"; Setup refuses it "
       "before installing, and the uninstaller would too (line 2)"},
      {"AppName naming the StartUp folder",
       [](const Kit& k) { k.EditConfig("AppName=Payroll", "AppName=STARTUP."); },
       "error: Setup.Cfg [Settings] AppName: \"STARTUP.\" names the folder Startup that Windows keeps in "
       "the Start-menu Programs folder; Setup refuses it before installing (line 2)"},
      {"AppName naming Administrative Tools",
       [](const Kit& k) { k.EditConfig("AppName=Payroll", "AppName=administrative tools"); },
       "error: Setup.Cfg [Settings] AppName: \"administrative tools\" names the folder Administrative "
       "Tools that Windows keeps in the Start-menu Programs folder; Setup refuses it before installing (line 2)"},
      // Windows drops a trailing dot or blank: these are the names and files it reads.
      {"AppName with a trailing dot",
       [](const Kit& k) { k.EditConfig("AppName=Payroll", "AppName=Acme Inc."); },
       std::vector<std::string>{}},
      {"[Icons] target with a trailing dot and a \".\" part",
       [](const Kit& k) { k.EditConfig("Help\\Payroll.txt=", "Help.\\.\\Payroll.txt="); },
       std::vector<std::string>{}},
      // The uninstaller takes the two names only as written, and any other text silently.
      {"RootKey in other letter case",
       [](const Kit& k) { k.EditConfig("RootKey=HKEY_CURRENT_USER", "RootKey=HKEY_Current_User"); },
       "error: Setup.Cfg [UnRegistry] RootKey: \"HKEY_Current_User\" is HKEY_CURRENT_USER in other letter case, "
       "which the uninstaller does not take: it deletes no registry value, says nothing of it, and goes on; "
       "write \"HKEY_CURRENT_USER\" (line 14)"},
      {"RootKey of the machine in other letter case",
       [](const Kit& k) {
         k.EditConfig("RootKey=HKEY_CURRENT_USER", "RootKey=hkey_local_machine");
       },
       "error: Setup.Cfg [UnRegistry] RootKey: \"hkey_local_machine\" is HKEY_LOCAL_MACHINE in other letter "
       "case, which the uninstaller does not take: it deletes no registry value, says nothing of it, and goes "
       "on; write \"HKEY_LOCAL_MACHINE\" (line 14)"},
      // Setup reads the file's bytes in the ANSI code page: UTF-8 beyond ASCII reads as other
      // letters, and a byte-order mark as three characters at the start of line 1.
      {"a value in UTF-8",
       [](const Kit& k) { k.EditConfig("Version=2.1", "Version=2.1 Caf\xC3\xA9"); },
       "warning: Setup.Cfg [Settings] Version: the value is UTF-8 text, \"2.1 Caf\u00E9\", which Setup reads in "
       "the ANSI code page as \"2.1 Caf\u00C3\u00A9\"; save the file in the ANSI code page (line 3)"},
      {"a value in the ANSI code page",
       [](const Kit& k) { k.EditConfig("Version=2.1", "Version=2.1 Caf\xE9"); },
       std::vector<std::string>{}},
      {"a shortcut's name and a target in UTF-8",
       [](const Kit& k) {
         k.EditConfig("=Payroll Help", "=Payroll Hilfe \xC3\xBC");
         k.EditConfig("[UnRegistry]",
                      "\xC3\x9C"
                      "bersicht.txt=Overview\r\n[UnRegistry]");
       },
       std::vector<std::string>{
           "warning: Setup.Cfg [Icons] Help\\Payroll.txt: the value is UTF-8 text, \"Payroll Hilfe \u00FC\", which "
           "Setup reads in the ANSI code page as \"Payroll Hilfe \u00C3\u00BC\"; save the file in the ANSI code "
           "page (line 12)",
           "warning: Setup.Cfg [Icons] \u00C3\u0153bersicht.txt: the target is UTF-8 text, \"\u00DCbersicht.txt\", "
           "which Setup reads in the ANSI code page as \"\u00C3\u0153bersicht.txt\"; save the file in the ANSI "
           "code page (line 13)",
           "warning: Setup.Cfg [Icons] \u00C3\u0153bersicht.txt: not a file in Payroll.zip (line 13)"}},
      {"a byte-order mark before the first header",
       [](const Kit& k) { k.EditConfig("[Settings]", "\xEF\xBB\xBF[Settings]"); },
       "error: Setup.Cfg: saved as UTF-8 with a byte-order mark, which Setup reads in the ANSI code page as the "
       "text \"\u00EF\u00BB\u00BF\" before the header on line 1, so [Settings] there is no section header and "
       "its lines belong to no section; save the file in the ANSI code page (line 1)"},
      {"a byte-order mark and a value in UTF-8",
       [](const Kit& k) {
         k.EditConfig("[Settings]", "\xEF\xBB\xBF; Payroll\r\n[Settings]");
         k.EditConfig("AppName=Payroll", "AppName=Caf\xC3\xA9");
       },
       std::vector<std::string>{
           "warning: Setup.Cfg: saved as UTF-8 with a byte-order mark, which Setup reads in the ANSI code page as "
           "the text \"\u00EF\u00BB\u00BF\" at the start of line 1; save the file in the ANSI code page (line 1)",
           "warning: Setup.Cfg [Settings] AppName: the value is UTF-8 text, \"Caf\u00E9\", which Setup reads in "
           "the ANSI code page as \"Caf\u00C3\u00A9\"; save the file in the ANSI code page (line 3)"}},
      {"DontReplace missing", [](const Kit& k) { k.Remove("Data.zip"); },
       "error: Setup.Cfg [Settings] DontReplace: \"Data.zip\" is not in the kit folder; Setup reports "
       "\"Error - no zip file specified!\" (line 8)"},
      {"DontReplace2 refused", [](const Kit& k) { k.Write("Reports.zip", "PK"); },
       "error: Reports.zip: refused as a whole (not a ZIP archive (no end of central directory "
       "record)); nothing is extracted"},
      {"no Uninstall.Exe in the main archive",
       [](const Kit& k) {
         testzip::ZipBuilder z;
         z.AddFile("Payroll.exe", "x").AddFile("Help/Payroll.txt", "x").AddFile("Bin/Uninstall.exe", "x");
         k.WriteMain(z);
       },
       "error: Payroll.zip: no Uninstall.Exe at the top of the archive, so the uninstall entry would "
       "start nothing; Setup refuses the kit when OK is pressed (unless started with \"network\")"},
      {"main archive made from the folder above",
       [](const Kit& k) {
         testzip::ZipBuilder z;
         z.AddDirectory("StockRoom/").AddFile("StockRoom/Payroll.exe", "x").AddFile("StockRoom/Uninstall.exe", "x");
         z.AddFile("StockRoom/Help/Payroll.txt", "x");
         k.WriteMain(z);
       },
       std::vector<std::string>{
           "error: Payroll.zip: no Uninstall.Exe at the top of the archive, so the uninstall entry would start "
           "nothing; Setup refuses the kit when OK is pressed (unless started with \"network\"); every entry lies under the folder \"StockRoom\", so the archive was made from the "
           "folder above it: make it again from inside \"StockRoom\"",
           "warning: Setup.Cfg [Icons] Payroll.exe: not a file in Payroll.zip; did you mean StockRoom\\Payroll.exe? (line 11)",
           "warning: Setup.Cfg [Icons] Help\\Payroll.txt: not a file in Payroll.zip; did you mean "
           "StockRoom\\Help\\Payroll.txt? (line 12)"}},
      // What zip writes on a UTF-8 system: the name's UTF-8 bytes, no flag.
      {"UTF-8 names without the flag",
       [](const Kit& k) {
         k.WriteMain(MainWith([](auto& z) {
           z.AddFile(
               "Help/\xC3\x9C"
               "bersicht.txt",
               "x");
         }));
       },
       "warning: Payroll.zip: 1 of 5 entries has a name in UTF-8 without the archive's UTF-8 flag, which "
       "Setup reads in code page 437; rebuild the archive with a tool that sets the flag: "
       "Help\\\u251C\u00A3bersicht.txt for Help\\\u00DCbersicht.txt"},
      {"UTF-8 names with the flag",
       [](const Kit& k) {
         EntryOptions o;
         o.utf8 = true;
         k.WriteMain(MainWith([&](auto& z) { z.AddFile("Help/\xC3\x9C" "bersicht.txt", "x", o); }));
       },
       std::vector<std::string>{}},
      {"a name in code page 437 that is no UTF-8",
       [](const Kit& k) {
         k.WriteMain(MainWith([](auto& z) {
           z.AddFile(
               "Help/\x9A"
               "bersicht.txt",
               "x");
         }));
       },
       std::vector<std::string>{}},
      {"shortcut to a file the archive lacks",
       [](const Kit& k) {
         k.EditConfig("[UnRegistry]", "Tools\\Report.exe=Reports\r\n[UnRegistry]");
       },
       "warning: Setup.Cfg [Icons] Tools\\Report.exe: not a file in Payroll.zip (line 13)"},
      {"shortcut to a misspelt file",
       [](const Kit& k) { k.EditConfig("Payroll.exe=Payroll", "Payrol.exe=Payroll"); },
       "warning: Setup.Cfg [Icons] Payrol.exe: not a file in Payroll.zip; did you mean Payroll.exe? (line 11)"},
      // Of files a slip away, the first by name, wherever it stands in the archive.
      {"shortcut to a file as near to two others",
       [](const Kit& k) {
         k.WriteMain(MainWith([](auto& z) { z.AddFile("Payroll.exa", "x"); }));
         k.EditConfig("Payroll.exe=Payroll", "Payroll.ex=Payroll");
       },
       "warning: Setup.Cfg [Icons] Payroll.ex: not a file in Payroll.zip; did you mean Payroll.exa? (line 11)"},
      {"three entries of one name but for letter case",
       [](const Kit& k) {
         k.WriteMain(MainWith(
             [](auto& z) { z.AddFile("HELP/payroll.txt", "x").AddFile("help/Payroll.TXT", "x"); }));
       },
       std::vector<std::string>{
           "warning: Payroll.zip: HELP/payroll.txt: another entry has the same name but for letter case; on "
           "Windows the later one replaces the earlier",
           "warning: Payroll.zip: help/Payroll.TXT: another entry has the same name but for letter case; on "
           "Windows the later one replaces the earlier"}},
      {"shortcut to a file two letters short",
       [](const Kit& k) { k.EditConfig("Payroll.exe=Payroll", "Payrl.exe=Payroll"); },
       "warning: Setup.Cfg [Icons] Payrl.exe: not a file in Payroll.zip; did you mean Payroll.exe? (line 11)"},
      {"shortcut to a file two letters long",
       [](const Kit& k) { k.EditConfig("Payroll.exe=Payroll", "Paayroll.exee=Payroll"); },
       "warning: Setup.Cfg [Icons] Paayroll.exee: not a file in Payroll.zip; did you mean Payroll.exe? (line 11)"},
      {"ReadMe missing", [](const Kit& k) { k.Remove("ReadMe.txt"); },
       "warning: Setup.Cfg [Settings] ReadMe: \"ReadMe.txt\" is not in the kit folder (line 7)"},
      // A path where a name belongs: Setup refuses the kit at OK rather than copy over a file
      // outside the install folder or open one outside the kit.
      {"ReadMe above the kit folder",
       [](const Kit& k) {
         testzip::WriteBytes(k.Folder().parent_path() / "ReadMe.txt", "outside");
         k.EditConfig("ReadMe=ReadMe.txt", "ReadMe=..\\ReadMe.txt");
       },
       "error: Setup.Cfg [Settings] ReadMe: \"..\\ReadMe.txt\" holds \"\\\" or \"/\", so it is not the name of "
       "a file in the kit folder; Setup refuses the kit when OK is pressed (line 7)"},
      {"RegFile leading out of the install folder",
       [](const Kit& k) {
         std::filesystem::create_directories(k.Folder() / "sub");
         testzip::WriteBytes(k.Folder() / "sub" / "Payroll.reg", "REGEDIT4");
         k.EditConfig("RegFile=Payroll.reg", "RegFile=sub/../../victim/evil.reg");
       },
       "error: Setup.Cfg [Settings] RegFile: \"sub/../../victim/evil.reg\" holds \"\\\" or \"/\", so it is not "
       "the name of a file in the kit folder; Setup refuses the kit when OK is pressed (line 6)"},
      {"RegFile a device",
       [](const Kit& k) { k.EditConfig("RegFile=Payroll.reg", "RegFile=NUL.reg"); },
       "error: Setup.Cfg [Settings] RegFile: \"NUL.reg\" is a device name, so it is not the name of a file in "
       "the kit folder; Setup refuses the kit when OK is pressed (line 6)"},
      {"shortcut target leading out of the install folder",
       [](const Kit& k) {
         k.EditConfig("Payroll.exe=Payroll", "..\\..\\..\\windows\\notepad.exe=Notepad");
       },
       "error: Setup.Cfg [Icons] ..\\..\\..\\windows\\notepad.exe: the target is not a file inside the install "
       "folder: it steps up with \"..\"; Setup refuses the kit when OK is pressed (unless started with "
       "\"network\") (line 11)"},
      {"shortcut target with a drive",
       [](const Kit& k) {
         k.EditConfig("Payroll.exe=Payroll", "C:\\windows\\notepad.exe=Notepad");
       },
       "error: Setup.Cfg [Icons] C:\\windows\\notepad.exe: the target is not a file inside the install folder: "
       "it holds a drive; Setup refuses the kit when OK is pressed (unless started with \"network\") (line 11)"},
      {"Uninstall.Exe in another letter case counts",
       [](const Kit& k) {
         testzip::ZipBuilder z;
         z.AddFile("Payroll.exe", "x").AddFile("Help/Payroll.txt", "x").AddFile("UNINSTALL.EXE", "x");
         k.WriteMain(z);
       },
       std::vector<std::string>{}},
      {"RegFile missing", [](const Kit& k) { k.Remove("Payroll.reg"); },
       "warning: Setup.Cfg [Settings] RegFile: \"Payroll.reg\" is not in the kit folder (line 6)"},
      {"empty InstallPath",
       [](const Kit& k) { k.EditConfig("InstallPath=Payroll", "InstallPath="); },
       "warning: Setup.Cfg [Settings] InstallPath: empty; Setup proposes the program-files folder itself, "
       "which it refuses as the install folder when OK is pressed, so the user must type another (line 4)"},
      {"absolute InstallPath",
       [](const Kit& k) { k.EditConfig("InstallPath=Payroll", "InstallPath=C:\\Payroll"); },
       "warning: Setup.Cfg [Settings] InstallPath: \"C:\\Payroll\" is not relative; it is put after the "
       "program-files folder and \"\\\", so Setup proposes \"C:\\Program Files\\C:\\Payroll\" (line 4)"},
      {"InstallPath that climbs",
       [](const Kit& k) { k.EditConfig("InstallPath=Payroll", "InstallPath=..\\Payroll"); },
       "warning: Setup.Cfg [Settings] InstallPath: \"..\\Payroll\" climbs with \"..\" out of the "
       "program-files folder (line 4)"},
      {"value cut at 1023 characters",
       [](const Kit& k) { k.EditConfig("Version=2.1", "Version=" + std::string(1100, '9')); },
       "warning: Setup.Cfg [Settings] Version: the value has 1100 characters; only the first 1023 are read (line 3)"},
      {"value of 1024 characters",
       [](const Kit& k) { k.EditConfig("Version=2.1", "Version=" + std::string(1024, '9')); },
       "warning: Setup.Cfg [Settings] Version: the value has 1024 characters; only the first 1023 are read (line 3)"},
      {"value of 1023 characters, all of it read",
       [](const Kit& k) { k.EditConfig("Version=2.1", "Version=" + std::string(1023, '9')); },
       std::vector<std::string>{}},
      {"repeated shortcut target",
       [](const Kit& k) {
         k.EditConfig("[UnRegistry]", "PAYROLL.EXE=Payroll again\r\n[UnRegistry]");
       },
       "warning: Setup.Cfg [Icons] PAYROLL.EXE: repeated; only its first line counts (line 13)"},
      {"DontReplace2 filling another folder",
       [](const Kit& k) {
         k.EditConfig("DontReplace2=Reports.zip", "DontReplace2=Forms.zip");
         std::filesystem::rename(k.Folder() / "Reports.zip", k.Folder() / "Forms.zip");
       },
       "warning: Setup.Cfg [Settings] DontReplace2: the pass tests for and creates the folder \"Forms\" "
       "but fills the folder Reports; name the archive Reports.zip (line 9)"},
      {"DontReplace filling another folder",
       [](const Kit& k) {
         k.EditConfig("DontReplace=Data.zip", "DontReplace=Common.zip");
         std::filesystem::rename(k.Folder() / "Data.zip", k.Folder() / "Common.zip");
       },
       "warning: Setup.Cfg [Settings] DontReplace: the pass tests for the folder Data but fills the "
       "folder \"Common\"; name the archive Data.zip (line 8)"},
      // The folder named after a data archive ends at "/" as at "\\", so only the archive's
      // own name counts; an archive above the kit is outside what the checker can vouch for.
      {"DontReplace in a subfolder, with \\",
       [](const Kit& k) { MoveDataArchive(k, "DontReplace=Data.zip", "Sub\\Common.zip"); },
       "warning: Setup.Cfg [Settings] DontReplace: the pass tests for the folder Data but fills the "
       "folder \"Common\"; name the archive Data.zip (line 8)"},
      {"DontReplace in a subfolder, with /",
       [](const Kit& k) { MoveDataArchive(k, "DontReplace=Data.zip", "Sub/Common.zip"); },
       "warning: Setup.Cfg [Settings] DontReplace: the pass tests for the folder Data but fills the "
       "folder \"Common\"; name the archive Data.zip (line 8)"},
      {"DontReplace2 in a subfolder, with /",
       [](const Kit& k) { MoveDataArchive(k, "DontReplace2=Reports.zip", "Sub/Old/Forms.zip"); },
       "warning: Setup.Cfg [Settings] DontReplace2: the pass tests for and creates the folder \"Forms\" "
       "but fills the folder Reports; name the archive Reports.zip (line 9)"},
      {"DontReplace beside the kit, with \\",
       [](const Kit& k) { MoveDataArchive(k, "DontReplace=Data.zip", "..\\Shared\\Data.zip"); },
       "warning: Setup.Cfg [Settings] DontReplace: \"..\\Shared\\Data.zip\" is outside the kit folder, "
       "where the checker does not look; Setup extracts it from there, or reports \"Error - no zip "
       "file specified!\" when it is missing (line 8)"},
      {"DontReplace beside the kit, with /",
       [](const Kit& k) { MoveDataArchive(k, "DontReplace=Data.zip", "../Shared/Data.zip"); },
       "warning: Setup.Cfg [Settings] DontReplace: \"../Shared/Data.zip\" is outside the kit folder, "
       "where the checker does not look; Setup extracts it from there, or reports \"Error - no zip "
       "file specified!\" when it is missing (line 8)"},
      {"DontReplace climbing through a subfolder, with /",
       [](const Kit& k) { MoveDataArchive(k, "DontReplace=Data.zip", "a/../../Data.zip"); },
       "warning: Setup.Cfg [Settings] DontReplace: \"a/../../Data.zip\" is outside the kit folder, "
       "where the checker does not look; Setup extracts it from there, or reports \"Error - no zip "
       "file specified!\" when it is missing (line 8)"},
      {"DontReplace whose folder is above the install folder",
       [](const Kit& k) { MoveDataArchive(k, "DontReplace=Data.zip", "...zip"); },
       "error: Setup.Cfg [Settings] DontReplace: the DontReplace setting \"...zip\" names the folder "
       "\"..\", which is made of dots only, so it is not a folder inside the install folder; Setup "
       "refuses the kit when OK is pressed (line 8)"},
      {"DontReplace2 whose folder Windows reads as the parent",
       [](const Kit& k) { MoveDataArchive(k, "DontReplace2=Reports.zip", ".. .zip"); },
       "error: Setup.Cfg [Settings] DontReplace2: the DontReplace2 setting \".. .zip\" names the folder "
       "\".. \", which is made of dots only, so it is not a folder inside the install folder; Setup "
       "refuses the kit when OK is pressed (line 9)"},
      {"DontReplace2 whose folder is above the install folder, with /",
       [](const Kit& k) { MoveDataArchive(k, "DontReplace2=Reports.zip", "Sub/...zip"); },
       "error: Setup.Cfg [Settings] DontReplace2: the DontReplace2 setting \"Sub/...zip\" names the "
       "folder \"..\", which is made of dots only, so it is not a folder inside the install folder; "
       "Setup refuses the kit when OK is pressed (line 9)"},
      {"empty Version", [](const Kit& k) { k.EditConfig("Version=2.1", "Version="); },
       "warning: Setup.Cfg [Settings] Version: empty; the splash window shows no version (line 3)"},
      {"a setting Setup does not read",
       [](const Kit& k) { k.EditConfig("ZipName=", "ZipFile=Payroll.zip\r\nZipName="); },
       "warning: Setup.Cfg [Settings] ZipFile: not a setting that Setup or the uninstaller reads (line 5)"},
      {"a misspelt section",
       [](const Kit& k) { k.EditConfig("[UnRegistry]", "[Setings]\r\nX=1\r\n[UnRegistry]"); },
       "warning: Setup.Cfg [Setings]: not a section that Setup or the uninstaller reads; did you mean "
       "[Settings]? (line 13)"},
      {"a section a letter short", [](const Kit& k) { k.EditConfig("[Icons]", "[Icon]"); },
       "warning: Setup.Cfg [Icon]: not a section that Setup or the uninstaller reads; did you mean [Icons]? "
       "(line 10)"},
      {"a setting a letter short",
       [](const Kit& k) { k.EditConfig("ZipName=", "ZipNme=Payroll.zip\r\nZipName="); },
       "warning: Setup.Cfg [Settings] ZipNme: not a setting that Setup or the uninstaller reads; did you mean "
       "ZipName? (line 5)"},
      {"[Settings] a second time",
       [](const Kit& k) { k.EditConfig("[Icons]", "[settings]\r\nAppName=Other\r\n[Icons]"); },
       "warning: Setup.Cfg [Settings]: appears again; only the first one is read, so the lines of this "
       "one are ignored (line 10)"},
      {"shortcut without a name", [](const Kit& k) { k.EditConfig("=Payroll Help", "="); },
       "warning: Setup.Cfg [Icons] Help\\Payroll.txt: no shortcut name after \"=\"; no shortcut is made "
       "and the uninstaller keeps the file (line 12)"},
      {"shortcut name Windows cannot save",
       [](const Kit& k) { k.EditConfig("=Payroll Help", "=Payroll Help?"); },
       "warning: Setup.Cfg [Icons] Help\\Payroll.txt: the shortcut name \"Payroll Help?\" holds a "
       "wildcard; the shortcut cannot be saved (line 12)"},
      {"setup.cfg inside the main archive",
       [](const Kit& k) {
         k.WriteMain(MainWith([](auto& z) { z.AddFile("SETUP.CFG", "[Settings]\r\n"); }));
       },
       "warning: Payroll.zip: holds setup.cfg at its top, which replaces the copy of Setup.Cfg that the "
       "uninstaller reads"},
      {"two entries that differ in letter case only",
       [](const Kit& k) {
         k.WriteMain(MainWith([](auto& z) { z.AddFile("help/payroll.TXT", "x"); }));
       },
       "warning: Payroll.zip: help/payroll.TXT: another entry has the same name but for letter case; on "
       "Windows the later one replaces the earlier"},
      {"registry value without a key",
       [](const Kit& k) { k.EditConfig("OpenKey=Software\\Payroll", "OpenKey="); },
       "warning: Setup.Cfg [UnRegistry] OpenKey: empty; the uninstaller deletes the value from "
       "HKEY_CURRENT_USER itself (line 15)"},
      {"registry default value",
       [](const Kit& k) { k.EditConfig("KeyValue=DataDir", "KeyValue="); },
       "warning: Setup.Cfg [UnRegistry] KeyValue: empty; the uninstaller deletes the key's unnamed "
       "default value (line 16)"},
      {"lines before the first header",
       [](const Kit& k) { k.EditConfig("[Settings]", "AppName=Early\r\n[Settings]"); },
       "warning: Setup.Cfg: lines before the first section header are not read by Setup or the uninstaller (line 1)"},
  };
}

// [Icons] names past the 8192 bytes that are read, one line however many, with the first
// few names and the line of the first.
TEST_F(KitCheckTest, IconsPastTheNameBlockAreOneFinding) {
  struct Case {
    const char* name;
    int targets;  // of 15 bytes each in the block, added after the clean kit's two
    std::string line;
  };
  const Case cases[] = {
      // 29 bytes and 544 names leave 3 bytes: the next name is cut, and so left out.
      {"one name past the block", 545,
       "warning: Setup.Cfg [Icons] Program544.exe: past the 8192 bytes of key names that are read; no shortcut is "
       "made (line 557)"},
      {"many names past the block", 600,
       "warning: Setup.Cfg [Icons]: 56 names past the 8192 bytes of key names that are read; no shortcut is made "
       "for them: Program544.exe, Program545.exe, Program546.exe and 53 more (line 557)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kit kit = MakeKit(std::string("block") + std::to_string(c.targets));
    std::string lines;
    for (int i = 0; i < c.targets; ++i) {
      lines += "Program" +
               std::string(i < 10    ? "00"
                           : i < 100 ? "0"
                                     : "") +
               std::to_string(i) + ".exe=P\r\n";
    }
    kit.EditConfig("[UnRegistry]", lines + "[UnRegistry]");
    std::vector<std::string> past;
    for (const std::string& line : Lines(kit)) {
      if (line.find("past the 8192 bytes") != std::string::npos) past.push_back(line);
    }
    EXPECT_EQ(past, std::vector<std::string>{c.line});
  }
}

TEST_F(KitCheckTest, CleanKitHasNoFindings) {
  EXPECT_EQ(Lines(MakeKit("clean")), std::vector<std::string>{});
}

TEST_F(KitCheckTest, EachBrokenKitGivesItsLine) {
  int number = 0;
  for (const BrokenKit& c : BrokenKits()) {
    SCOPED_TRACE(c.name);
    Kit kit = MakeKit("kit" + std::to_string(number++));
    c.change(kit);
    EXPECT_EQ(Lines(kit), c.expected);
  }
}

// The plan of the clean kit in full; the rules behind each line are Setup's own (InstallNames,
// the data passes), so this pins down how they are put together and shown.
TEST_F(KitCheckTest, PlanShowsWhatTheKitWillDo) {
  Kit kit = MakeKit("plan");
  const std::string folder = "'" + kit.Folder().string() + "'";
  EXPECT_EQ(Run("--plan " + folder),
            std::make_pair(std::string(
                "Payroll 2.1 on a workstation whose program-files folder is C:\\Program Files (assumed)\n"
                "install folder: C:\\Program Files\\Payroll (proposed; the user may type another)\n"
                "copied: Setup.Cfg to C:\\Program Files\\Payroll\\setup.cfg\n"
                "copied: Payroll.reg to C:\\Program Files\\Payroll\\Payroll.reg\n"
                "pass 1: Payroll.zip into C:\\Program Files\\Payroll\\, always, replacing files: 3 files, 68 bytes\n"
                "pass 2: Data.zip into C:\\Program Files\\Payroll\\Data, when C:\\Program Files\\Payroll\\Data is "
                "not there, replacing older files only: 1 file, 16 bytes\n"
                "pass 3: Reports.zip into C:\\Program Files\\Payroll\\Reports, when C:\\Program Files\\Payroll\\Reports "
                "is not there, replacing older files only: 1 file, 25 bytes\n"
                "program group: <Programs>\\Payroll (not when Setup is started with \"network\")\n"
                "shortcut \"Payroll\": C:\\Program Files\\Payroll\\Payroll.exe, working folder C:\\Program Files\\Payroll\\\n"
                "shortcut \"Payroll Help\": C:\\Program Files\\Payroll\\Help\\Payroll.txt, working folder "
                "C:\\Program Files\\Payroll\\Help\\\n"
                "uninstall entry: HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Payroll "
                "(not when Setup is started with \"network\")\n"
                "  DisplayName = Payroll\n"
                "  UninstallString = \"C:\\Program Files\\Payroll\\Uninstall.Exe\"\n"
                "  QuietUninstallString = \"C:\\Program Files\\Payroll\\Uninstall.Exe\" /quiet\n"
                "  DisplayVersion = 2.1\n"
                "  InstallLocation = C:\\Program Files\\Payroll\\\n"
                "  DisplayIcon = C:\\Program Files\\Payroll\\Payroll.exe\n"
                "  EstimatedSize = 1\n"
                "  NoModify = 1\n"
                "  NoRepair = 1\n"
                "the uninstaller deletes: HKEY_CURRENT_USER\\Software\\Payroll, value DataDir\n"
                "read-me: ReadMe.txt from the kit folder, opened when the installation is complete\n"
                "the kit checks without problems\n"),
                           0));
  EXPECT_EQ(
      Run("--plan --json " + folder),
      std::make_pair(
          std::string(
              "{\"application\": \"Payroll\", \"version\": \"2.1\",\n"
              " \"programFilesFolder\": \"C:\\\\Program Files\", \"assumed\": true,\n"
              " \"installFolder\": \"C:\\\\Program Files\\\\Payroll\", \"installDir\": \"C:\\\\Program Files\\\\Payroll\\\\\",\n"
              " \"copies\": [{\"from\": \"Setup.Cfg\", \"to\": \"C:\\\\Program Files\\\\Payroll\\\\setup.cfg\"}, {\"from\": \"Payroll.reg\", \"to\": \"C:\\\\Program Files\\\\Payroll\\\\Payroll.reg\"}],\n"
              " \"passes\": [\n"
              "  {\"pass\": 1, \"archive\": \"Payroll.zip\", \"into\": \"C:\\\\Program Files\\\\Payroll\\\\\", \"skippedWhenPresent\": null, \"replaces\": \"all\", \"files\": 3, \"bytes\": 68},\n"
              "  {\"pass\": 2, \"archive\": \"Data.zip\", \"into\": \"C:\\\\Program Files\\\\Payroll\\\\Data\", \"skippedWhenPresent\": \"C:\\\\Program Files\\\\Payroll\\\\Data\", \"replaces\": \"older\", \"files\": 1, \"bytes\": 16},\n"
              "  {\"pass\": 3, \"archive\": \"Reports.zip\", \"into\": \"C:\\\\Program Files\\\\Payroll\\\\Reports\", \"skippedWhenPresent\": \"C:\\\\Program Files\\\\Payroll\\\\Reports\", \"replaces\": \"older\", \"files\": 1, \"bytes\": 25}],\n"
              " \"programGroup\": \"<Programs>\\\\Payroll\", \"shortcuts\": [\n"
              "  {\"name\": \"Payroll\", \"file\": \"<Programs>\\\\Payroll\\\\Payroll.lnk\", \"target\": \"C:\\\\Program Files\\\\Payroll\\\\Payroll.exe\", \"workingFolder\": \"C:\\\\Program Files\\\\Payroll\\\\\", \"notSaved\": null},\n"
              "  {\"name\": \"Payroll Help\", \"file\": \"<Programs>\\\\Payroll\\\\Payroll Help.lnk\", \"target\": \"C:\\\\Program Files\\\\Payroll\\\\Help\\\\Payroll.txt\", \"workingFolder\": \"C:\\\\Program Files\\\\Payroll\\\\Help\\\\\", \"notSaved\": null}],\n"
              " \"uninstallEntry\": {\"key\": \"HKEY_LOCAL_MACHINE\\\\Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Payroll\", \"values\": {\"DisplayName\": \"Payroll\", \"UninstallString\": \"\\\"C:\\\\Program Files\\\\Payroll\\\\Uninstall.Exe\\\"\", "
              "\"QuietUninstallString\": \"\\\"C:\\\\Program Files\\\\Payroll\\\\Uninstall.Exe\\\" /quiet\", \"DisplayVersion\": \"2.1\", "
              "\"InstallLocation\": \"C:\\\\Program Files\\\\Payroll\\\\\", \"DisplayIcon\": \"C:\\\\Program Files\\\\Payroll\\\\Payroll.exe\", "
              "\"EstimatedSize\": 1, \"NoModify\": 1, \"NoRepair\": 1}},\n"
              " \"deletedValue\": {\"key\": \"HKEY_CURRENT_USER\\\\Software\\\\Payroll\", \"value\": \"DataDir\"},\n"
              " \"readMe\": \"ReadMe.txt\",\n"
              " \"refused\": null, \"refusedWithNetwork\": null,\n"
              " \"errors\": 0, \"warnings\": 0}\n"),
          0));
}

TEST_F(KitCheckTest, PlanFollowsTheSettings) {
  struct Case {
    const char* name;
    std::function<void(const Kit&)> change;
    std::string line;     // a line the plan must hold
    std::string missing;  // the start of a line it must not hold
  };
  const std::vector<Case> cases = {
      {"AppName the uninstaller refuses",
       [](const Kit& k) { k.EditConfig("AppName=Payroll", "AppName=.."); },
       "refused when OK is pressed, before anything is written: the application name \"..\" is made of dots only",
       "uninstall entry:"},
      {"AppName refused, which \"network\" does not judge",
       [](const Kit& k) { k.EditConfig("AppName=Payroll", "AppName=.."); },
       "started with \"network\", Setup installs the files, with no shortcuts and no uninstall entry:",
       "program group:"},
      {"RegFile with a path",
       [](const Kit& k) {
         k.EditConfig("RegFile=Payroll.reg", "RegFile=..\\..\\victim\\evil.reg");
       },
       "refused when OK is pressed, before anything is written: the RegFile setting \"..\\..\\victim\\evil.reg\" "
       "holds \"\\\" or \"/\", so it is not the name of a file in the kit folder",
       "copied:"},
      {"RegFile with a path, also with \"network\"",
       [](const Kit& k) {
         k.EditConfig("RegFile=Payroll.reg", "RegFile=..\\..\\victim\\evil.reg");
       },
       "the uninstaller deletes: HKEY_CURRENT_USER\\Software\\Payroll, value DataDir",
       "started with"},
      {"the program-files folder proposed",
       [](const Kit& k) { k.EditConfig("InstallPath=Payroll", "InstallPath="); },
       "refused when OK is pressed, before anything is written: the install folder C:\\Program Files\\ is the "
       "program-files folder, which Windows keeps",
       "pass 1"},
      {"a proposed folder Windows cannot name",
       [](const Kit& k) { k.EditConfig("InstallPath=Payroll", "InstallPath=Pay|roll"); },
       "refused when OK is pressed, before anything is written: the install folder C:\\Program Files\\Pay|roll\\ "
       "cannot be made: a name in it holds a character Windows does not allow in names",
       "copied:"},
      {"main archive without Uninstall.Exe",
       [](const Kit& k) {
         testzip::ZipBuilder z;
         z.AddFile("Payroll.exe", "x").AddFile("Help/Payroll.txt", "x");
         k.WriteMain(z);
       },
       "refused when OK is pressed, before anything is written: the main archive Payroll.zip holds no "
       "Uninstall.Exe at its top",
       "shortcut \""},
      {"main archive without Uninstall.Exe installs with \"network\"",
       [](const Kit& k) {
         testzip::ZipBuilder z;
         z.AddFile("Payroll.exe", "x").AddFile("Help/Payroll.txt", "x");
         k.WriteMain(z);
       },
       "pass 1: Payroll.zip into C:\\Program Files\\Payroll\\, always, replacing files: 2 files, 2 bytes",
       ""},
      {"shortcut target leading out",
       [](const Kit& k) {
         k.EditConfig("Payroll.exe=Payroll", "..\\..\\..\\windows\\notepad.exe=Notepad");
       },
       "refused when OK is pressed, before anything is written: the [Icons] target "
       "\"..\\..\\..\\windows\\notepad.exe\" is not a file inside the install folder: it steps up with \"..\"",
       "shortcut \""},
      {"shortcut name leading out of the group",
       [](const Kit& k) { k.EditConfig("=Payroll Help", "=..\\..\\Payroll Help"); },
       "shortcut \"..\\..\\Payroll Help\": not saved, the name \"..\\..\\Payroll Help\" does not stay in "
       "the program group: it steps up with \"..\"",
       "shortcut \"Payroll Help\""},
      {"shortcut name in a subfolder of the group",
       [](const Kit& k) { k.EditConfig("=Payroll Help", "=Tools\\Payroll Help"); },
       "shortcut \"Tools\\Payroll Help\": not saved, the name \"Tools\\Payroll Help\" names a subfolder "
       "of the program group, which Setup does not make",
       "shortcut \"Payroll Help\""},
      {"shortcut name that is a device",
       [](const Kit& k) { k.EditConfig("=Payroll Help", "=NUL"); },
       "shortcut \"NUL\": not saved, the name \"NUL\" is a device name",
       "shortcut \"Payroll Help\""},
      {"no data archives",
       [](const Kit& k) {
         k.EditConfig("DontReplace=Data.zip\r\n", "");
         k.EditConfig("DontReplace2=Reports.zip\r\n", "");
       },
       "pass 1: Payroll.zip into C:\\Program Files\\Payroll\\, always, replacing files: 3 files, 68 bytes",
       "pass 2"},
      {"data archive without an extension fills the install folder",
       [](const Kit& k) {
         k.EditConfig("DontReplace=Data.zip", "DontReplace=Data");
         std::filesystem::rename(k.Folder() / "Data.zip", k.Folder() / "Data");
       },
       "pass 2: Data into C:\\Program Files\\Payroll\\, when C:\\Program Files\\Payroll\\Data is not there, "
       "replacing older files only: 1 file, 16 bytes",
       ""},
      {"data pass whose folder leaves the install folder",
       [](const Kit& k) { MoveDataArchive(k, "DontReplace=Data.zip", "...zip"); },
       "refused when OK is pressed, before anything is written: the DontReplace setting \"...zip\" names "
       "the folder \"..\", which is made of dots only, so it is not a folder inside the install folder",
       "pass "},
      {"data pass whose folder Windows reads as the parent",
       [](const Kit& k) { MoveDataArchive(k, "DontReplace2=Reports.zip", ".. .zip"); },
       "refused when OK is pressed, before anything is written: the DontReplace2 setting \".. .zip\" "
       "names the folder \".. \", which is made of dots only, so it is not a folder inside the install "
       "folder",
       "pass "},
      {"main archive that cannot be read",
       [](const Kit& k) { k.Write("Payroll.zip", "not an archive"); },
       "pass 1: Payroll.zip into C:\\Program Files\\Payroll\\, always, replacing files: the archive cannot be read",
       ""},
      {"RootKey the uninstaller does not take",
       [](const Kit& k) { k.EditConfig("RootKey=HKEY_CURRENT_USER", "RootKey=HKCU"); },
       "the uninstaller deletes: no registry value", ""},
      {"the root key's default value",
       [](const Kit& k) {
         k.EditConfig("OpenKey=Software\\Payroll", "OpenKey=");
         k.EditConfig("KeyValue=DataDir", "KeyValue=");
       },
       "the uninstaller deletes: HKEY_CURRENT_USER, the default value", ""},
      {"no read-me", [](const Kit& k) { k.EditConfig("ReadMe=ReadMe.txt\r\n", ""); },
       "read-me: none", ""},
      {"a kit with problems", [](const Kit& k) { k.Remove("Setup.exe"); },
       "the check finds 1 error, 0 warnings; kitcheck without --plan lists them", ""},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kit kit = MakeKit("plan" + std::to_string(number++));
    c.change(kit);
    std::string plan = Run("--plan '" + kit.Folder().string() + "'").first;
    EXPECT_NE(plan.find("\n" + c.line + "\n"), std::string::npos) << plan;
    if (!c.missing.empty()) {
      EXPECT_EQ(plan.find("\n" + c.missing), std::string::npos) << plan;
    }
  }
}

// The real kit folder, except that reading one file, or opening the archives, throws as
// running out of memory would.
class ThrowingKitFolder : public kitcheck::KitFolder {
 public:
  ThrowingKitFolder(std::unique_ptr<kitcheck::KitFolder> real, std::string failing)
      : real_(std::move(real)), failing_(std::move(failing)) {}
  std::optional<kitcheck::KitFile> FindFile(const std::string& relative) override {
    return real_->FindFile(relative);
  }
  std::optional<std::string> Read(const kitcheck::KitFile& file, std::string* error) override {
    if (file.path.ends_with(failing_)) throw std::bad_alloc();
    return real_->Read(file, error);
  }
  std::unique_ptr<unzip::ArchiveFile> Open(const kitcheck::KitFile& file,
                                           std::string* error) override {
    if (file.path.ends_with(failing_)) throw std::bad_alloc();
    return real_->Open(file, error);
  }
  unzip::FileSystem& Engine() override {
    if (failing_ == ".zip") throw std::bad_alloc();
    return real_->Engine();
  }

 private:
  std::unique_ptr<kitcheck::KitFolder> real_;
  std::string failing_;
};

TEST_F(KitCheckTest, AReadingThatThrowsIsAnErrorAndTheRestIsChecked) {
  struct Case {
    const char* failing;
    std::vector<std::string> expected;
  };
  const std::string version =
      "warning: Setup.Cfg [Settings] Version: empty; the splash window shows no version (line 3)";
  const std::string outOfMemory = ": cannot be checked (std::bad_alloc)";
  const Case cases[] = {
      {"UNZDLL.DLL", {"error: UNZDLL.DLL" + outOfMemory, version}},
      {"Setup.Cfg", {"error: Setup.Cfg" + outOfMemory}},
      {".zip",
       {version, "error: Payroll.zip" + outOfMemory, "error: Data.zip" + outOfMemory,
        "error: Reports.zip" + outOfMemory}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    Kit kit = MakeKit(std::string("throws-") + c.failing);
    kit.EditConfig("Version=2.1", "Version=");  // a finding of a step after the one that throws
    ThrowingKitFolder folder(kitcheck::OpenKitFolder(kit.Folder().string()), c.failing);
    std::vector<std::string> lines;
    for (const kitcheck::Finding& f : kitcheck::CheckKit(folder).findings) {
      lines.push_back(kitcheck::FormatLine(f));
    }
    EXPECT_EQ(lines, c.expected);
  }
}

TEST_F(KitCheckTest, FilesAreFoundWhateverTheirLetterCase) {
  Kit kit = MakeKit("case");
  std::filesystem::rename(kit.Folder() / "Setup.Cfg", kit.Folder() / "SETUP.CFG");
  std::filesystem::rename(kit.Folder() / "Payroll.zip", kit.Folder() / "payroll.ZIP");
  std::filesystem::rename(kit.Folder() / "UNZDLL.DLL", kit.Folder() / "unzdll.dll");
  EXPECT_EQ(Lines(kit), std::vector<std::string>{});
}

TEST_F(KitCheckTest, CommandReportsEveryProblemAndExitsByTheWorst) {
  Kit several = MakeKit("several");
  kitfixture::BreakSeveralWays(several);
  EXPECT_EQ(Run(several.Folder().string()), std::make_pair(kitfixture::SeveralProblemsReport(), 2));

  Kit hostile = MakeKit("hostile");
  kitfixture::MakeHostile(hostile);
  EXPECT_EQ(Run(hostile.Folder().string()), std::make_pair(kitfixture::HostileReport(), 2));

  Kit clean = MakeKit("clean");
  EXPECT_EQ(Run(clean.Folder().string()), std::make_pair(std::string("no problems\n"), 0));

  Kit warned = MakeKit("warned");
  warned.Remove("ReadMe.txt");
  EXPECT_EQ(Run(warned.Folder().string()).second, 1);

  EXPECT_EQ(Run("'" + (root_ / "no such kit").string() + "'").second, 3);
}

// Run with less address space than the file's size, as a 32-bit KitCheck.exe has: reading
// the whole library would fail there.
TEST_F(KitCheckTest, ALibraryOfAGibibyteIsJudgedByItsHeaders) {
  Kit kit = MakeKit("huge-library");
  kitfixture::GrowLibrary(kit);
  EXPECT_EQ(Run("'" + kit.Folder().string() + "'", "ulimit -v 1048576; "),
            std::make_pair(std::string("no problems\n"), 0));
}

TEST_F(KitCheckTest, HelpAndUsageErrorsHaveTheirOwnStatus) {
  Kit kit = MakeKit("usage");
  const std::string folder = "'" + kit.Folder().string() + "'";
  struct Case {
    const char* name;
    std::string arguments;
    int status;
  };
  for (const Case& c : std::vector<Case>{
           {"help", "--help", 0},
           {"help after a folder", folder + " --help", 0},
           {"no folder given", "", 4},
           {"an option the checker lacks", "--verbose " + folder, 4},
           {"two folders", folder + " " + folder, 4},
       }) {
    SCOPED_TRACE(c.name);
    auto [output, status] = Run(c.arguments);
    EXPECT_EQ(status, c.status);
    // Help goes to the standard output, where a reader's pager finds it; a usage error only
    // to the standard error, so a script reading the report does not mistake it for one.
    EXPECT_EQ(output.starts_with("usage: kitcheck"), c.status == 0) << output;
  }
}

TEST_F(KitCheckTest, JsonCarriesTheSameFindings) {
  struct Case {
    const char* name;
    std::function<void(const Kit&)> change;
    std::string json;
  };
  // Both kits carry a library of another interface version, so that each report starts alike.
  const std::string libraryError =
      "{\"findings\": [\n"
      "  {\"severity\": \"error\", \"file\": \"UNZDLL.DLL\", \"section\": \"\", \"key\": \"\", "
      "\"line\": null, \"entry\": \"\", \"entries\": [], "
      "\"message\": \"interface version 2, Setup needs 1; Setup reports \\\"UNZDLL.DLL not "
      "found!\\\" and extracts nothing\"},\n";
  const std::vector<Case> cases = {
      {"one error and one warning",
       [](const Kit& k) {
         k.EditConfig("Version=2.1", "Version=");
         k.Write("UNZDLL.DLL", testdll::MiniUnzDll(0x00020000));
       },
       libraryError +
           "  {\"severity\": \"warning\", \"file\": \"Setup.Cfg\", \"section\": \"Settings\", \"key\": "
           "\"Version\", \"line\": 3, \"entry\": \"\", \"entries\": [], "
           "\"message\": \"empty; the splash window shows no version\"}\n"
           "], \"errors\": 1, \"warnings\": 1}\n"},
      // Counts that differ, and a line and an entry as fields of their own.
      {"one error and two warnings",
       [](const Kit& k) {
         k.EditConfig("ZipName=", "ZipFile=Payroll.zip\r\nZipName=");
         k.WriteMain(MainWith([](auto& z) { z.AddFile("help/payroll.TXT", "x"); }));
         k.Write("UNZDLL.DLL", testdll::MiniUnzDll(0x00020000));
       },
       libraryError +
           "  {\"severity\": \"warning\", \"file\": \"Setup.Cfg\", \"section\": \"Settings\", \"key\": "
           "\"ZipFile\", \"line\": 5, \"entry\": \"\", \"entries\": [], "
           "\"message\": \"not a setting that Setup or the uninstaller reads\"},\n"
           "  {\"severity\": \"warning\", \"file\": \"Payroll.zip\", \"section\": \"\", \"key\": \"\", "
           "\"line\": null, \"entry\": \"help/payroll.TXT\", \"entries\": [], "
           "\"message\": \"another entry has the same name but for letter case; on Windows the later one "
           "replaces the earlier\"}\n"
           "], \"errors\": 1, \"warnings\": 2}\n"},
      // A cause shared by entries lists every one of them.
      {"entries that share a cause",
       [](const Kit& k) {
         testzip::EntryOptions encrypted;
         encrypted.encrypted = true;
         k.WriteMain(MainWith([&](auto& z) {
           for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) z.AddFile(name, "x", encrypted);
         }));
         k.Write("UNZDLL.DLL", testdll::MiniUnzDll(0x00020000));
       },
       libraryError +
           "  {\"severity\": \"error\", \"file\": \"Payroll.zip\", \"section\": \"\", \"key\": \"\", "
           "\"line\": null, \"entry\": \"\", \"entries\": [\"a.txt\", \"b.txt\", \"c.txt\", \"d.txt\"], "
           "\"message\": \"4 of 8 entries are encrypted, which Setup cannot extract; rebuild the archive without a "
           "password\"}\n"
           "], \"errors\": 2, \"warnings\": 0}\n"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kit kit = MakeKit("json" + std::to_string(number++));
    c.change(kit);
    EXPECT_EQ(Run("--json '" + kit.Folder().string() + "'"), std::make_pair(c.json, 2));
  }
}

}  // namespace
