#include "tests/setup/SetupFixture.h"

#include "winlib/Owner.h"

namespace setuptest {

driver::Process SetupTest::Start(const std::optional<std::string>& config) {
  testenv::MakeFolders(source());
  testenv::MakeFolders(elsewhere());
  EXPECT_TRUE(::CopyFileA((testenv::BinDir() + "Setup.exe").c_str(),
                          (source() + "\\Setup.exe").c_str(), FALSE));
  if (config) testenv::WriteFile(source() + "\\Setup.Cfg", *config);
  return driver::Process::Start(source() + "\\Setup.exe", "", elsewhere());
}

driver::Window SetupTest::MainWindow(const driver::Process& process, const std::string& caption) {
  return driver::Window::WaitFor(caption, driver::kDefaultWait, process.Id());
}

driver::Window SetupTest::Splash(const driver::Process& process) {
  return driver::Window::WaitFor(kSplashCaption, driver::kDefaultWait, process.Id());
}

std::string ProgramFilesDir() {
  char buffer[1024];
  DWORD size = sizeof buffer;
  DWORD type = 0;
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "ProgramFilesDir", RRF_RT_REG_SZ,
                     &type, buffer, &size) != ERROR_SUCCESS) {
    return {};
  }
  return buffer;
}

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

COLORREF ScreenPixel(int x, int y) {
  winlib::ScreenDc screen(::GetDC(nullptr));
  return ::GetPixel(screen.get(), x, y);
}

}  // namespace setuptest
