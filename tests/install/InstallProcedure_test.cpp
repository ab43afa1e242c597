// The install procedure called directly, with the window's side played by the test: the
// boxes are recorded, and each extraction writes a file below its target and then succeeds,
// fails as the archive component does after telling the user, or raises. The disk is real.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "setup/InstallProcedure.h"
#include "tests/common/TestEnv.h"

using testenv::FileExists;
using testenv::FolderExists;
using Texts = std::vector<std::string>;

namespace {

enum class Outcome { Writes, Fails, Raises };

class ScriptedWindow : public TInstallServices {
 public:
  std::map<std::string, Outcome> outcomes;  // by the archive's file name; Writes when absent
  Texts messages;
  bool shellEntries = false;
  bool closed = false;

  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool ConfirmOkCancel(const std::string&) override { return true; }
  bool Extract(const std::string& archive, const std::string& target, ExtrOption,
               int* filesWritten) override {
    std::string name = archive.substr(archive.find_last_of('\\') + 1);
    testenv::MakeFolders(target);
    testenv::WriteFile(target + "\\from " + name, name);
    auto outcome = outcomes.find(name);
    if (outcome == outcomes.end() || outcome->second == Outcome::Writes) {
      *filesWritten = 1;
      return true;
    }
    if (outcome->second == Outcome::Raises) throw std::runtime_error("raised inside Extract");
    messages.push_back("(the component's box for " + name + ")");
    return false;
  }
  bool InstallShellEntries() override {
    shellEntries = true;
    return true;
  }
  void OpenDocument(const std::string&) override {}
  void CloseBothWindows() override { closed = true; }
};

// An error that leaves the archive component is shown with the pass's own text, which for
// pass 2 has a blank in "main unit", and the run stops there like any failed pass.
TEST(InstallProcedureTest, ErrorLeavingExtractShowsThePassTextAndStops) {
  struct Case {
    const char* name;
    const char* raising;  // the archive whose extraction raises; "" for none
    Texts messages;
    bool shellEntries;
    std::vector<std::string> present, absent;  // below the install folder
  };
  const Case cases[] = {
      {"nothing raises", "", {"1 files extracted.  Installation Complete."}, true,
       {"from Books.zip", "Data\\from Data.zip", "Reports\\from Reports.zip"}, {}},
      {"pass 1", "Books.zip", {"Error in Extract; Fatal DLL Exception in mainunit"}, false,
       {"from Books.zip"}, {"Data", "Reports"}},
      {"pass 2", "Data.zip", {"Error in Extract; Fatal DLL Exception in main unit"}, true,
       {"from Books.zip"}, {"Data", "Reports"}},
      {"pass 3", "Reports.zip", {"Error in Extract; Fatal DLL Exception in mainunit"}, true,
       {"from Books.zip", "Data\\from Data.zip"}, {"Reports"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir root("proc");
    testenv::MakeFolders(root / "source");
    testenv::WriteFile(root / "source\\Books.zip", "an archive");
    testenv::WriteFile(root / "source\\setup.cfg", "[Settings]\r\n");
    TSetupSettings settings;
    settings.AppName = "Books";
    settings.SourceDir = root / "source\\";
    settings.ZipFile = settings.SourceDir + "Books.zip";
    settings.DontReplace = "Data.zip";
    settings.DontReplace2 = "Reports.zip";
    ScriptedWindow window;
    if (*c.raising) window.outcomes[c.raising] = Outcome::Raises;

    bool completed = RunInstallProcedure(settings, {"Apps\\Books", root.Path(), false}, window);
    const std::string dir = root / "Apps\\Books\\";
    EXPECT_EQ(settings.InstallDir, dir);
    EXPECT_EQ(window.messages, c.messages);
    EXPECT_EQ(completed, !*c.raising);
    EXPECT_EQ(window.closed, !*c.raising);
    EXPECT_EQ(window.shellEntries, c.shellEntries);
    for (const std::string& path : c.present) EXPECT_TRUE(FileExists(dir + path)) << path;
    for (const std::string& path : c.absent) EXPECT_FALSE(FolderExists(dir + path)) << path;
  }
}

}  // namespace
