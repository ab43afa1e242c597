// KitCheck.exe under Wine: the same findings as the native kitcheck on the same kits (the
// lines both must print come from KitFixture), with the real UNZDLL.DLL of this build.

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/common/TestEnv.h"
#include "kitcheck/KitCheck.h"
#include "kitcheck/Plan.h"
#include "tests/kitcheck/KitFixture.h"
#include "winlib/Owner.h"

namespace {

// A path as one command-line argument.
std::string Argument(const std::string& path) {
  std::string quoted(1, '"');
  quoted += path;
  quoted += '"';
  return quoted;
}

// Runs KitCheck.exe with `arguments`; what it wrote to its standard output, and its exit code.
std::pair<std::string, DWORD> RunKitCheck(const std::string& arguments, const testenv::TempDir& dir) {
  std::string outputPath = dir / "output.txt";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  winlib::FileHandle output(::CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                          &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_TRUE(output);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output.get();
  startup.hStdError = output.get();
  std::string command = Argument(testenv::BinDir() + "KitCheck.exe");
  command += ' ';
  command += arguments;
  PROCESS_INFORMATION process{};
  BOOL started = ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &process);
  // Only the child may hold the file for writing, so that its end is the end of the output.
  output.reset();
  winlib::Handle program(process.hProcess);
  winlib::Handle thread(process.hThread);
  EXPECT_TRUE(started) << command;
  DWORD code = 0xFFFFFFFF;
  if (started) {
    ::WaitForSingleObject(program.get(), 60000);
    ::GetExitCodeProcess(program.get(), &code);
  }
  return {testenv::ReadFile(outputPath), code};
}

// A Windows console program ends its lines with CR LF; the text is otherwise the same.
std::string WindowsLines(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string RealUnzDll() { return testenv::ReadFile(testenv::BinDir() + "UNZDLL.DLL"); }

TEST(KitCheckExe, CleanKitWithThisBuildsLibraryIsClean) {
  testenv::TempDir dir;
  kitfixture::Kit kit(dir / "kit", RealUnzDll());
  EXPECT_EQ(RunKitCheck(Argument(kit.Folder().string()), dir),
            std::make_pair(WindowsLines("no problems\n"), DWORD{0}));
}

// A kit folder of 249 characters: its files are there and are checked, and each one whose
// path passes the 259 characters Setup's ANSI calls take is an error that says so, where the
// checker once said it was not in the kit folder.
TEST(KitCheckExe, AKitPathLongerThanWindowsAllowsIsAnErrorWithItsLength) {
  testenv::TempDir dir;
  const std::string lead = dir / "kit";
  const std::string folder = lead + std::string(249 - lead.size(), 'k');
  kitfixture::Kit kit(folder, RealUnzDll());
  auto tooLong = [&](const std::string& name) {
    std::string path = folder + "\\" + name;
    return "error: " + name + ": " + path + " is longer than Windows allows: " + std::to_string(path.size()) +
           " characters; Setup refuses the kit when OK is pressed\n";
  };
  EXPECT_EQ(RunKitCheck(Argument(folder), dir),
            std::make_pair(WindowsLines(tooLong("UNZDLL.DLL") + tooLong("Payroll.reg") + tooLong("ReadMe.txt") +
                                        tooLong("Payroll.zip") + tooLong("Reports.zip") + "5 errors, 0 warnings\n"),
                           DWORD{2}));
}

TEST(KitCheckExe, BrokenKitsGiveTheNativeCommandsLines) {
  // The hostile kit matters most here: in a 32-bit program sizes wrap at 4 GB and memory ends
  // at 2 GB.
  struct Case {
    const char* name;
    void (*change)(const kitfixture::Kit&);
    std::string (*report)();
  };
  const Case cases[] = {
      {"several problems", kitfixture::BreakSeveralWays, kitfixture::SeveralProblemsReport},
      {"a wrapping UNZDLL.DLL and the deepest name", kitfixture::MakeHostile, kitfixture::HostileReport},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir dir;
    kitfixture::Kit kit(dir / "kit", RealUnzDll());
    c.change(kit);
    EXPECT_EQ(RunKitCheck(Argument(kit.Folder().string()), dir),
              std::make_pair(WindowsLines(c.report()), DWORD{2}));
  }
}

// The whole file would not fit in a 32-bit program's memory; the native command, judging the
// same file, finds nothing wrong with it.
TEST(KitCheckExe, ALibraryOfAGibibyteGivesTheNativeCommandsAnswer) {
  testenv::TempDir dir;
  kitfixture::Kit kit(dir / "kit", RealUnzDll());
  kitfixture::GrowLibrary(kit);
  EXPECT_EQ(RunKitCheck(Argument(kit.Folder().string()), dir),
            std::make_pair(WindowsLines("no problems\n"), DWORD{0}));
}

TEST(KitCheckExe, NoSuchFolderCannotRun) {
  testenv::TempDir dir;
  EXPECT_EQ(RunKitCheck(Argument(dir / "absent"), dir).second, DWORD{3});
}

// The plan for this machine's folders, as the checker's own functions make it in this process.
TEST(KitCheckExe, PlanIsThisWorkstations) {
  testenv::TempDir dir;
  kitfixture::Kit kit(dir / "kit", RealUnzDll());
  std::unique_ptr<kitcheck::KitFolder> folder = kitcheck::OpenKitFolder(kit.Folder().string());
  ASSERT_TRUE(folder);
  std::optional<kitcheck::Plan> plan = kitcheck::PlanKit(*folder, kitcheck::ThisWorkstation());
  ASSERT_TRUE(plan);
  EXPECT_FALSE(plan->workstation.assumed);
  EXPECT_NE(plan->workstation.programFilesDir, "");
  EXPECT_EQ(RunKitCheck("--plan " + Argument(kit.Folder().string()), dir),
            std::make_pair(WindowsLines(kitcheck::FormatPlanText(*plan, kitcheck::CheckKit(*folder))), DWORD{0}));
}

TEST(KitCheckExe, HelpAndUsageErrorsHaveTheNativeStatuses) {
  testenv::TempDir dir;
  EXPECT_EQ(RunKitCheck("--help", dir).second, DWORD{0});
  EXPECT_EQ(RunKitCheck("", dir).second, DWORD{4});
}

}  // namespace
