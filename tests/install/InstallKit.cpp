#include "tests/install/InstallKit.h"

#include "tests/support/ZipBuilder.h"

namespace installtest {
namespace {

const char* kShellFolders = "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

std::string Variable(const char* name, bool& had) {
  char value[32768];
  DWORD length = ::GetEnvironmentVariableA(name, value, sizeof value);
  had = length != 0 && length < sizeof value;
  return had ? std::string(value, length) : std::string();
}

void CopyFromBin(const std::string& name, const std::string& folder) {
  ASSERT_TRUE(::CopyFileA((testenv::BinDir() + name).c_str(), (folder + "\\" + name).c_str(), FALSE))
      << "no " << name << " in " << testenv::BinDir();
}

}  // namespace

ProgramsValue::ProgramsValue() {
  HKEY key;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD size = 0;
  if (::RegQueryValueExA(key, "Programs", nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
    data_.resize(size);
    existed_ = ::RegQueryValueExA(key, "Programs", nullptr, &type_, data_.data(), &size) ==
               ERROR_SUCCESS;
    data_.resize(size);
  }
  ::RegCloseKey(key);
}

ProgramsValue::~ProgramsValue() {
  HKEY key;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  if (existed_) {
    ::RegSetValueExA(key, "Programs", 0, type_, data_.data(), static_cast<DWORD>(data_.size()));
  } else {
    ::RegDeleteValueA(key, "Programs");
  }
  ::RegCloseKey(key);
}

void ProgramsValue::Set(const std::string& folder) {
  SetValue(HKEY_CURRENT_USER, kShellFolders, "Programs", folder);
}

void ProgramsValue::SetNumber(DWORD number) {
  HKEY key;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ::RegSetValueExA(key, "Programs", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof number);
  ::RegCloseKey(key);
}

TempVariables::TempVariables(const std::string& folder) {
  oldTemp_ = Variable("TEMP", hadTemp_);
  oldTmp_ = Variable("TMP", hadTmp_);
  ::SetEnvironmentVariableA("TEMP", folder.c_str());
  ::SetEnvironmentVariableA("TMP", folder.c_str());
}

TempVariables::~TempVariables() {
  ::SetEnvironmentVariableA("TEMP", hadTemp_ ? oldTemp_.c_str() : nullptr);
  ::SetEnvironmentVariableA("TMP", hadTmp_ ? oldTmp_.c_str() : nullptr);
}

InstallKit::InstallKit() = default;

InstallKit::~InstallKit() {
  // A failed test can leave a box of another process on the screen; the display lock makes
  // every such box this test's.
  for (const char* caption : {"Setup", "Confirm", "Uninstall", "Finished"}) {
    while (driver::Window box = driver::Window::Find(caption)) {
      DWORD pid = 0;
      ::GetWindowThreadProcessId(box.Handle(), &pid);
      HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
      if (!process) break;
      ::TerminateProcess(process, 0xDEAD);
      ::WaitForSingleObject(process, 5000);
      ::CloseHandle(process);
    }
  }
  DeleteKeyTree(HKEY_LOCAL_MACHINE, EntryKey());
  DeleteKeyTree(HKEY_CURRENT_USER, dataKey);
}

std::string InstallKit::Config() const {
  std::string text = "[Settings]\r\nAppName=" + appName + "\r\nVersion=1.0\r\nZipName=" + zipName +
                     "\r\n";
  auto add = [&](const char* key, const std::string& value) {
    if (!value.empty()) text += std::string(key) + "=" + value + "\r\n";
  };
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
  CopyFromBin("Setup.exe", source);
  if (withUnzDll) PutUnzDll();
  testenv::WriteFile(source + "\\Setup.Cfg", Config());
  if (!regFile.empty()) testenv::WriteFile(source + "\\" + regFile, "REGEDIT4\r\n");
  for (const auto& [name, entries] : archives) {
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
  programsValue.Set(programs);
}

void InstallKit::PutUnzDll() const { CopyFromBin("UNZDLL.DLL", source); }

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
                                        driver::milliseconds quiet) {
  std::vector<std::string> texts;
  while (process.Running()) {
    driver::Window box;
    driver::WaitUntil(
        [&] {
          box = driver::Window::Find("Setup", driver::milliseconds{0}, process.Id());
          return box || !process.Running();
        },
        quiet);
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

bool KeyExists(HKEY root, const std::string& key) {
  HKEY h;
  if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  ::RegCloseKey(h);
  return true;
}

std::string StringValue(HKEY root, const std::string& key, const std::string& name) {
  char buffer[2048];
  DWORD size = sizeof buffer;
  if (::RegGetValueA(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) !=
      ERROR_SUCCESS) {
    return "<absent>";
  }
  return buffer;
}

void SetValue(HKEY root, const std::string& key, const std::string& name, const std::string& value) {
  HKEY h;
  ASSERT_EQ(::RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS)
      << key;
  ::RegSetValueExA(h, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
  ::RegCloseKey(h);
}

void DeleteKeyTree(HKEY root, const std::string& key) {
  HKEY h;
  if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &h) == ERROR_SUCCESS) {
    char child[256];
    for (;;) {
      DWORD length = sizeof child;
      if (::RegEnumKeyExA(h, 0, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        break;
      }
      DeleteKeyTree(h, child);
    }
    ::RegCloseKey(h);
  }
  ::RegDeleteKeyA(root, key.c_str());
}

}  // namespace installtest
