#include "tests/install/InstallKit.h"

#include <algorithm>

#include "testsupport/ZipBuilder.h"
#include "winlib/Owner.h"

namespace installtest {
namespace {

// Copies Name (below the build's bin folder) to the file To.
void CopyFromBin(const std::string& name, const std::string& to) {
  ASSERT_TRUE(::CopyFileA((testenv::BinDir() + name).c_str(), to.c_str(), FALSE))
      << "no " << name << " in " << testenv::BinDir();
}

}  // namespace

InstallKit::InstallKit() = default;

InstallKit::~InstallKit() {
  // A failed test can leave a box of another process on the screen; the display lock makes
  // every such box this test's.
  driver::EndProgramsShowing({"Setup", "Confirm", "Uninstall", "Finished"});
  DeleteKeyTree(HKEY_LOCAL_MACHINE, EntryKey());
  DeleteKeyTree(HKEY_CURRENT_USER, dataKey);
}

std::string InstallKit::Config() const {
  std::string text = "[Settings]\r\nAppName=" + appName + "\r\nVersion=" + version + "\r\nZipName=" +
                     zipName + "\r\n";
  auto add = [&](const char* key, const std::string& value) {
    if (!value.empty()) text += std::string(key) + "=" + value + "\r\n";
  };
  add("InstallPath", installPath);
  add("Publisher", publisher);
  add("RegFile", regFile);
  add("ReadMe", readMe);
  add("DontReplace", dontReplace);
  add("DontReplace2", dontReplace2);
  text += "\r\n[Icons]\r\n";
  for (const std::string& line : icons) text += line + "\r\n";
  text += "\r\n[UnRegistry]\r\nRootKey=HKEY_CURRENT_USER\r\nOpenKey=" + dataKey +
          "\r\nKeyValue=DataDir\r\n";
  return text;
}

void InstallKit::Write() {
  testenv::MakeFolders(source);
  testenv::MakeFolders(elsewhere);
  testenv::MakeFolders(programs);
  CopyFromBin("Setup.exe", source + "\\Setup.exe");
  if (withUnzDll) PutUnzDll();
  testenv::WriteFile(source + "\\Setup.Cfg", Config());
  if (!regFile.empty()) testenv::WriteFile(source + "\\" + regFile, "REGEDIT4\r\n");
  WriteArchives();
  programsValue.SetString(programs);
  userProgramsValue.SetString(programs);
}

void InstallKit::WriteArchives() const {
  for (const auto& [name, entries] : archives) {
    if (rawArchives.count(name)) continue;
    testzip::ZipBuilder zip;
    testzip::EntryOptions options;
    if (auto year = archiveYear.find(name); year != archiveYear.end()) {
      options.dosTime.year = year->second;
    }
    for (const auto& [entry, data] : entries) {
      if (entry.back() == '/') {
        zip.AddDirectory(entry, options);
      } else {
        zip.AddFile(entry, data, options);
      }
    }
    zip.WriteTo(source + "\\" + name);
  }
  for (const auto& [name, bytes] : rawArchives) testenv::WriteFile(source + "\\" + name, bytes);
}

void InstallKit::PutUnzDll() const { CopyFromBin(unzDll, source + "\\UNZDLL.DLL"); }

driver::Process InstallKit::Start(const std::string& arguments, const std::string& folder) const {
  return driver::Process::Start(source + "\\Setup.exe", arguments, folder.empty() ? elsewhere : folder);
}

driver::Window InstallKit::Form(const driver::Process& process) const {
  return driver::Window::WaitFor(appName + " Setup", driver::kDefaultWait, process.Id());
}

void TypeAndPressOk(const driver::Window& form, const std::string& folder) {
  form.SetEditText(folder);
  form.Click("OK");
}

std::string Confirm(const driver::Process& process, const std::string& button,
                    const std::string& screenshot) {
  driver::Window box = driver::Window::WaitFor("Confirm", driver::kDefaultWait, process.Id());
  if (!box) return {};
  std::string text = box.MessageText();
  EXPECT_EQ(box.ButtonTexts(), (std::vector<std::string>{"OK", "Cancel"}));
  if (!screenshot.empty()) driver::SaveScreenshot(screenshot);
  box.Click(button);
  EXPECT_TRUE(box.WaitGone()) << "the confirmation stays after " << button;
  return text;
}

std::vector<std::string> AnswerMessages(const driver::Process& process,
                                        const std::string& screenshot,
                                        driver::milliseconds quiet, std::size_t expected) {
  std::vector<std::string> texts;
  while (process.Running()) {
    driver::Window box;
    driver::WaitUntil(
        [&] {
          box = driver::Window::Find("Setup", driver::milliseconds{0}, process.Id());
          return box || !process.Running();
        },
        texts.size() < expected ? std::max(quiet, driver::kDefaultWait) : quiet);
    if (!box) break;
    texts.push_back(box.MessageText());
    EXPECT_EQ(box.ButtonTexts(), std::vector<std::string>{"OK"}) << texts.back();
    if (texts.size() == 1 && !screenshot.empty()) driver::SaveScreenshot(screenshot);
    box.Click("OK");
    EXPECT_TRUE(box.WaitGone()) << "the box \"" << texts.back() << "\" stays after OK";
  }
  return texts;
}

std::vector<std::string> InstallAll(const InstallKit& kit, const std::string& arguments,
                                    DWORD* exitCode, const std::string& screenshotPrefix) {
  driver::Process setup = kit.Start(arguments);
  driver::Window form = kit.Form(setup);
  if (!form) return {};
  TypeAndPressOk(form, kit.installDir);
  EXPECT_EQ(Confirm(setup, "OK"), "Installing " + kit.appName + " on " + kit.Dir());
  std::vector<std::string> texts = AnswerMessages(
      setup, screenshotPrefix.empty() ? "" : screenshotPrefix + "-message", driver::kDefaultWait);
  DWORD code = setup.WaitExit();
  if (exitCode) *exitCode = code;
  return texts;
}

void StartUninstaller(const InstallKit& kit, const std::string& command) {
  std::string temp = kit.root / "tmp";
  testenv::MakeFolders(temp);
  TempVariables variables(temp);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string line = command;
  ASSERT_TRUE(::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               kit.elsewhere.c_str(), &startup, &process))
      << ::GetLastError();
  winlib::Handle thread(process.hThread);
  winlib::Handle program(process.hProcess);
  EXPECT_EQ(::WaitForSingleObject(program.get(), 15000), WAIT_OBJECT_0);
}

}  // namespace installtest
