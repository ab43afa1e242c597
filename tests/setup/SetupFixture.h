#pragma once
// A source folder made for one test: a copy of the built Setup.exe and, when the test gives
// one, a Setup.Cfg. The program is started from another folder, as a user starting it from a
// share would, so that the file can only have been found beside the program.

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "tests/common/TestEnv.h"
#include "tests/common/TestRegistry.h"
#include "windriver/WindowDriver.h"

namespace setuptest {

inline constexpr const char* kSplashCaption = "Network Installer";
inline constexpr const char* kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

class SetupTest : public ::testing::Test {
 protected:
  // Writes Setup.Cfg (none when Config is nullopt) and starts Setup.exe with the folder
  // elsewhere() as its current folder.
  driver::Process Start(const std::optional<std::string>& config);
  // The install-folder window of Process, by its caption.
  driver::Window MainWindow(const driver::Process& process, const std::string& caption);
  driver::Window Splash(const driver::Process& process);

  std::string source() const { return dir_ / "source"; }
  std::string elsewhere() const { return dir_ / "elsewhere"; }

  testenv::TempDir dir_{"setup"};
};

// The registry value ProgramFilesDir as the installer reads it (empty when missing).
std::string ProgramFilesDir();

// Saves ProgramFilesDir (type and data) and puts it back when it goes, so a test may change
// or delete it.
class ProgramFilesDirGuard : public testenv::SavedValue {
 public:
  ProgramFilesDirGuard() : SavedValue(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "ProgramFilesDir") {}
};

// Left, top, width and height of a rectangle, for readable failures.
std::string Describe(const RECT& r);
// The colour of one screen pixel.
COLORREF ScreenPixel(int x, int y);

}  // namespace setuptest
