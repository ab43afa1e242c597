// The kit checker's plan against a real installation under Wine: the plan is made for the
// test's kit on this prefix, Setup.exe is worked with the folder it proposes, and what it
// made (files per pass, shortcuts, the uninstall entry) and what the uninstaller then deletes
// are compared with what the plan said.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>

#include "kit/KitFiles.h"
#include "kitcheck/Plan.h"
#include "tests/install/InstallKit.h"
#include "windriver/Inspect.h"
#include "winlib/Owner.h"

using installtest::InstallKit;
using installtest::StringValue;

namespace {

struct Tally {
  uint64_t files = 0;
  uint64_t bytes = 0;
  bool operator==(const Tally&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Tally& t) {
    return out << t.files << " files, " << t.bytes << " bytes";
  }
};

// The files below Folder and their sizes, every level down.
Tally FilesBelow(const std::string& folder) {
  Tally tally;
  WIN32_FIND_DATAA data;
  winlib::FindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &data));
  if (!find) return tally;
  do {
    std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Tally inner = FilesBelow(folder + "\\" + name);
      tally.files += inner.files;
      tally.bytes += inner.bytes;
    } else {
      ++tally.files;
      tally.bytes += (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    }
  } while (::FindNextFileA(find.get(), &data));
  return tally;
}

std::string WithoutSeparator(std::string folder) {
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

// Runs the uninstall entry's command and answers its two boxes.
void Uninstall(const InstallKit& kit, const std::string& command) {
  installtest::StartUninstaller(kit, command);
  driver::Window question = driver::Window::WaitFor("Uninstall");
  ASSERT_TRUE(question);
  question.Click("Yes");
  driver::Window finished = driver::Window::WaitFor("Finished");
  ASSERT_TRUE(finished);
  driver::Process removal = driver::Process::Behind(finished);
  finished.Click("OK");
  removal.WaitExit();
}

TEST(PlanTest, SetupMakesWhatThePlanSaysAndTheUninstallerDeletesItsValue) {
  // The Programs value as Windows stores it, and with a "\" at its end, which a value may
  // have: the group is one folder below it either way, and the plan names it as Setup makes it.
  struct Case {
    const char* name;
    const char* programsEnding;
  };
  const Case cases[] = {{"Programs as stored", ""}, {"Programs ending in \"\\\"", "\\"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver::ComScope com;
    InstallKit kit;
    kit.installPath = testenv::UniqueName("PlanApp");
    kit.archives["Books.zip"]["Uninstall.exe"] =
        testenv::ReadFile(testenv::BinDir() + "Uninstall.exe");
    kit.archives["Books.zip"]["Help/Index/"] = "";
    // Pass 2 fills Data; pass 3 makes Forms and fills Reports.
    kit.dontReplace = "Data.zip";
    kit.archives["Data.zip"] = {{"people.csv", "Ada;Grace"}, {"old/2019.csv", "Linus"}};
    kit.dontReplace2 = "Forms.zip";
    kit.archives["Forms.zip"] = {{"monthly.txt", "Monthly report"}};
    // Names Setup passes over: one that leads out of the group, and one that names a subfolder
    // of it, which Setup does not make; the group already holds that subfolder here, so a
    // shortcut saved into whatever folder is there would show.
    kit.icons.push_back("Outside.exe=..\\Outside");
    kit.icons.push_back("Uninstall.exe=Tools\\Run");
    kit.Write();
    testenv::MakeFolders(kit.Group() + "\\Tools");
    kit.programsValue.SetString(kit.programs + c.programsEnding);
    kit.userProgramsValue.SetString(kit.programs + c.programsEnding);

    std::unique_ptr<kitcheck::KitFolder> folder = kitcheck::OpenKitFolder(kit.source);
    ASSERT_TRUE(folder);
    std::optional<kitcheck::Plan> plan = kitcheck::PlanKit(*folder, kitcheck::ThisWorkstation());
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->passes.size(), 3u);
    EXPECT_EQ(plan->groupFolder, kit.Group());
    const std::string installDir = plan->installDir;

    driver::Process setup = kit.Start();
    driver::Window form = kit.Form(setup);
    ASSERT_TRUE(form);
    EXPECT_EQ(form.ControlByClass("Edit").text, plan->proposedFolder);
    form.Click("OK");
    EXPECT_EQ(installtest::Confirm(setup, "OK"), "Installing " + kit.appName + " on " + installDir);
    EXPECT_EQ(installtest::AnswerMessages(setup, "", driver::kDefaultWait),
              std::vector<std::string>{std::to_string(plan->passes[0].files) +
                                       installtest::kComplete});
    EXPECT_EQ(setup.WaitExit(), 0u);

    // Each pass's files where the plan sends them; the copies are the rest of the install folder.
    Tally rest = FilesBelow(WithoutSeparator(installDir));
    for (size_t i = 1; i < plan->passes.size(); ++i) {
      const kitcheck::PlannedPass& pass = plan->passes[i];
      SCOPED_TRACE("pass " + std::to_string(pass.number));
      EXPECT_TRUE(testenv::FolderExists(pass.tested)) << "a later installation skips the pass";
      Tally made = FilesBelow(pass.into);
      EXPECT_EQ(made, (Tally{pass.files, pass.bytes}));
      rest.files -= made.files;
      rest.bytes -= made.bytes;
    }
    for (const auto& [from, to] : plan->copies) {
      EXPECT_TRUE(testenv::FileExists(to)) << to;
      rest.files -= 1;
      rest.bytes -= testenv::ReadFile(to).size();
    }
    // Every installation also leaves the install folder's lock file, empty and the same for every
    // kit, which the plan does not list.
    EXPECT_EQ(testenv::ReadFile(installDir + kit::kInstallLock), "");
    rest.files -= 1;
    EXPECT_EQ(rest, (Tally{plan->passes[0].files, plan->passes[0].bytes})) << "pass 1";

    std::set<std::string> links = {"Tools"};
    std::vector<std::string> notSaved;
    for (const kitcheck::PlannedShortcut& planned : plan->shortcuts) {
      SCOPED_TRACE(planned.name);
      if (!planned.notSaved.empty()) {
        notSaved.push_back(planned.name);
        EXPECT_TRUE(planned.file.empty());
        EXPECT_FALSE(testenv::FileExists(plan->groupFolder + "\\" + planned.name + ".lnk"));
        continue;
      }
      links.insert(planned.file.substr(plan->groupFolder.size() + 1));
      std::optional<driver::ShortcutFields> made = driver::ReadShortcut(planned.file);
      ASSERT_TRUE(made);
      EXPECT_EQ(made->target, planned.target);
      EXPECT_EQ(made->workingFolder, planned.workingFolder);
    }
    EXPECT_EQ(notSaved, (std::vector<std::string>{"..\\Outside", "Tools\\Run"}));
    EXPECT_EQ(driver::FolderContents(plan->groupFolder), links);
    EXPECT_EQ(driver::FolderContents(plan->groupFolder + "\\Tools"), std::set<std::string>{});
    EXPECT_FALSE(testenv::FileExists(WithoutSeparator(kit.programs) + "\\Outside.lnk"));

    ASSERT_EQ(plan->uninstallKey, kit.EntryKey());
    for (const kit::UninstallEntryValue& value : plan->uninstallValues) {
      if (value.number) {
        EXPECT_EQ(testenv::ReadRaw(HKEY_LOCAL_MACHINE, plan->uninstallKey, value.name).data,
                  testenv::RawNumber(*value.number).data)
            << value.name;
      } else {
        EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, plan->uninstallKey, value.name), value.text)
            << value.name;
      }
    }

    ASSERT_TRUE(plan->deletedValue);
    const auto& [deletedKey, deletedName] = *plan->deletedValue;
    const std::string below = "HKEY_CURRENT_USER\\";
    ASSERT_EQ(deletedKey.substr(0, below.size()), below);
    const std::string key = deletedKey.substr(below.size());
    installtest::SetValue(HKEY_CURRENT_USER, key, deletedName, "kept until the uninstaller runs");
    installtest::SetValue(HKEY_CURRENT_USER, key, "Other", "not the uninstaller's");
    Uninstall(kit, StringValue(HKEY_LOCAL_MACHINE, plan->uninstallKey, "UninstallString"));
    EXPECT_EQ(StringValue(HKEY_CURRENT_USER, key, deletedName), "<absent>");
    EXPECT_EQ(StringValue(HKEY_CURRENT_USER, key, "Other"), "not the uninstaller's");
    EXPECT_FALSE(testenv::FolderExists(installDir));
    testenv::RemoveTree(WithoutSeparator(installDir));  // after a failure above
  }
}

// A kit that Setup refuses at OK: the plan says so, naming what Setup's box names, and shows
// no copy, pass or shortcut; Setup, worked with the folder it proposes, then shows the box
// and writes nothing there. Where "network" spares the kit the plan says that too, and
// Setup started so installs the files the plan counts.
TEST(PlanTest, ThePlanRefusesWhatSetupRefusesAtOk) {
  struct Case {
    const char* name;
    std::function<void(InstallKit&)> prepare;
    // Named by the plan's refusal and by Setup's box alike.
    std::function<std::string(const kitcheck::Plan&)> subject;
    bool network;  // "network" installs the kit all the same
  };
  const Case cases[] = {
      {"RegFile with \"..\"", [](InstallKit& kit) { kit.regFile = "..\\victim\\evil.reg"; },
       [](const kitcheck::Plan&) {
         return std::string("the RegFile setting \"..\\victim\\evil.reg\" ");
       },
       false},
      {"an [Icons] target with \"..\"",
       [](InstallKit& kit) { kit.icons.push_back("..\\..\\..\\windows\\notepad.exe=Notepad"); },
       [](const kitcheck::Plan&) {
         return std::string("the [Icons] target \"..\\..\\..\\windows\\notepad.exe\" ");
       },
       true},
      {"no Uninstall.Exe",
       [](InstallKit& kit) { kit.archives["Books.zip"].erase("Uninstall.exe"); },
       [](const kitcheck::Plan&) { return std::string(" holds no Uninstall.Exe at its top"); },
       true},
      {"the program-files folder proposed", [](InstallKit& kit) { kit.installPath.clear(); },
       [](const kitcheck::Plan& plan) { return "the install folder " + plan.installDir + " "; },
       false},
      // Windows reads the folder ".. " as "..": pass 2 would make and fill the install
      // folder's parent, pass 3 would test it and never run.
      {"DontReplace \".. .zip\"",
       [](InstallKit& kit) {
         kit.dontReplace = ".. .zip";
         kit.archives[".. .zip"] = {{"people.csv", "Ada"}};
       },
       [](const kitcheck::Plan&) {
         return std::string("the DontReplace setting \".. .zip\" names the folder \".. \"");
       },
       false},
      {"DontReplace2 \".. .zip\"",
       [](InstallKit& kit) {
         kit.dontReplace2 = ".. .zip";
         kit.archives[".. .zip"] = {{"monthly.txt", "Monthly report"}};
       },
       [](const kitcheck::Plan&) {
         return std::string("the DontReplace2 setting \".. .zip\" names the folder \".. \"");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallKit kit;
    kit.installPath = testenv::UniqueName("PlanRefused");
    testenv::MakeFolders(kit.root / "victim");
    c.prepare(kit);
    kit.Write();
    std::unique_ptr<kitcheck::KitFolder> folder = kitcheck::OpenKitFolder(kit.source);
    ASSERT_TRUE(folder);
    std::optional<kitcheck::Plan> plan = kitcheck::PlanKit(*folder, kitcheck::ThisWorkstation());
    ASSERT_TRUE(plan);
    const std::string subject = c.subject(*plan);
    EXPECT_NE(plan->refusal.find(subject), std::string::npos) << plan->refusal;
    EXPECT_EQ(plan->networkRefusal.empty(), c.network) << plan->networkRefusal;
    const std::string text = kitcheck::FormatPlanText(*plan, kitcheck::Report{});
    EXPECT_EQ(text.find("\nshortcut "), std::string::npos) << text;
    EXPECT_EQ(text.find("\ncopied: ") == std::string::npos, !c.network) << text;
    const std::string installDir = plan->installDir;
    const bool existed = testenv::FolderExists(installDir);
    const std::set<std::string> before = driver::FolderContents(installDir);
    // The folder around the install folder, where a data pass named "..", read as Windows
    // reads it, would have written its archive's files. Other programs may add to it
    // meanwhile, so only those names are looked at.
    const std::string parent =
        installDir.substr(0, WithoutSeparator(installDir).find_last_of('\\'));
    const char* const kDataNames[] = {"people.csv", "monthly.txt", "Reports"};
    std::set<std::string> around;
    for (const char* name : kDataNames) {
      if (testenv::FileExists(parent + "\\" + name) || testenv::FolderExists(parent + "\\" + name))
        around.insert(name);
    }

    driver::Process setup = kit.Start();
    driver::Window form = kit.Form(setup);
    ASSERT_TRUE(form);
    EXPECT_EQ(form.ControlByClass("Edit").text, plan->proposedFolder);
    form.Click("OK");
    std::vector<std::string> boxes = installtest::AnswerMessages(setup);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Nothing was installed: ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(subject), std::string::npos) << boxes[0];
    form.Click("Cancel");
    EXPECT_EQ(setup.WaitExit(), 3u);
    EXPECT_EQ(testenv::FolderExists(installDir), existed);
    EXPECT_EQ(driver::FolderContents(installDir), before) << "nothing written";
    for (const char* name : kDataNames) {
      EXPECT_EQ(
          testenv::FileExists(parent + "\\" + name) || testenv::FolderExists(parent + "\\" + name),
          around.count(name) == 1)
          << parent << "\\" << name;
    }
    EXPECT_FALSE(installtest::KeyExists(HKEY_LOCAL_MACHINE, kit.EntryKey()));

    if (c.network) {
      driver::Process networked = kit.Start("network");
      driver::Window networkForm = kit.Form(networked);
      ASSERT_TRUE(networkForm);
      networkForm.Click("OK");
      EXPECT_EQ(installtest::Confirm(networked, "OK"), "Installing " + kit.appName + " on " + installDir);
      EXPECT_EQ(installtest::AnswerMessages(networked, "", driver::kDefaultWait),
                std::vector<std::string>{std::to_string(plan->passes[0].files) + installtest::kComplete});
      EXPECT_EQ(networked.WaitExit(), 0u);
      // and the install folder's lock file, which the plan does not list
      EXPECT_EQ(FilesBelow(WithoutSeparator(installDir)).files,
                plan->passes[0].files + plan->copies.size() + 1);
      testenv::RemoveTree(WithoutSeparator(installDir));
    }
  }
}

}  // namespace
