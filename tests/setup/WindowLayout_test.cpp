// The two windows as laid out: sizes and places in client pixels, fonts, colours, styles,
// tab order and the default button.

#include <ios>
#include <string>
#include <vector>

#include "tests/setup/SetupFixture.h"
#include "winlib/Owner.h"

namespace setuptest {
namespace {

constexpr const char* kPayroll = "[Settings]\r\nAppName=Payroll\r\nVersion=2.1\r\nInstallPath=Payroll\r\n";

RECT Rect(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

struct ControlCase {
  const char* name;
  driver::Control (*find)(const driver::Window&);
  RECT rect;
  int fontHeight;
  bool bold;
};

TEST_F(SetupTest, InstallFolderWindowLayout) {
  driver::Process setup = Start(kPayroll);
  driver::Window main = MainWindow(setup, "Payroll Setup");
  ASSERT_TRUE(main);

  SIZE client = main.ClientSize();
  EXPECT_EQ(client.cx, 336);
  EXPECT_EQ(client.cy, 163);
  RECT outer = main.ScreenRect();
  EXPECT_NEAR((outer.left + outer.right) / 2, ::GetSystemMetrics(SM_CXSCREEN) / 2, 1);
  EXPECT_NEAR((outer.top + outer.bottom) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 1);

  LONG style = main.Style();
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_TRUE(main.ExStyle() & WS_EX_TOPMOST);
  driver::Font windowFont = main.WindowFont();
  EXPECT_EQ(windowFont.face, "Arial");
  EXPECT_EQ(windowFont.height, 11);

  const ControlCase cases[] = {
      {"Label1", [](const driver::Window& w) { return w.ControlByClass("Static"); },
       Rect(24, 24, 297, 42), 11, false},
      {"edtPath", [](const driver::Window& w) { return w.ControlByClass("Edit"); },
       Rect(24, 72, 257, 22), 11, true},
      {"btnBrowse", [](const driver::Window& w) { return w.ControlByText("Browse"); },
       Rect(280, 72, 41, 23), 9, false},
      {"bitbtnOK", [](const driver::Window& w) { return w.ControlByText("OK"); },
       Rect(88, 120, 75, 25), 11, true},
      {"bitbtnCancel", [](const driver::Window& w) { return w.ControlByText("Cancel"); },
       Rect(168, 120, 75, 25), 11, true},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    driver::Control control = c.find(main);
    ASSERT_TRUE(control.hwnd);
    EXPECT_EQ(Describe(control.rect), Describe(c.rect));
    driver::Font font = main.ControlFont(control);
    EXPECT_EQ(font.face, "Arial");
    EXPECT_EQ(font.height, c.fontHeight);
    EXPECT_EQ(font.bold, c.bold);
    EXPECT_EQ(font.charset, ANSI_CHARSET);
  }

  // The progress bar waits hidden in the strip below the buttons, clear of every control
  // above, inside the client area, and out of the tab order.
  driver::Control bar = main.ControlByClass("msctls_progress32");
  ASSERT_TRUE(bar.hwnd);
  EXPECT_FALSE(bar.visible);
  EXPECT_FALSE(bar.style & WS_TABSTOP);
  RECT clientRect{0, 0, client.cx, client.cy}, within;
  ::IntersectRect(&within, &bar.rect, &clientRect);
  EXPECT_EQ(Describe(within), Describe(bar.rect)) << "the bar reaches out of the client area";
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    RECT overlap;
    EXPECT_FALSE(::IntersectRect(&overlap, &bar.rect, &c.rect)) << Describe(bar.rect);
  }

  std::vector<std::string> tabOrder;
  for (const driver::Control& c : main.Controls()) {
    if (c.style & WS_TABSTOP) tabOrder.push_back(c.className == "Edit" ? "edtPath" : c.text);
  }
  EXPECT_EQ(tabOrder, (std::vector<std::string>{"edtPath", "Browse", "OK", "Cancel"}));
  // Activation and painting happen a moment after the window shows.
  EXPECT_TRUE(driver::WaitUntil([&] { return main.FocusedControl().className == "Edit"; }))
      << "the focus is in " << main.FocusedControl().className;

  // What the dialog manager asks when Enter is pressed in the edit box.
  driver::Control ok = main.ControlByText("OK");
  LRESULT defId = ::SendMessageA(main.Handle(), DM_GETDEFID, 0, 0);
  EXPECT_EQ(HIWORD(defId), DC_HASDEFID);
  EXPECT_EQ(LOWORD(defId), ok.id);
  EXPECT_EQ(ok.style & BS_TYPEMASK, BS_DEFPUSHBUTTON);

  // The aqua background, right of the text in the edit box.
  driver::Control edit = main.ControlByClass("Edit");
  POINT inside{edit.rect.right - 8, (edit.rect.top + edit.rect.bottom) / 2};
  ::ClientToScreen(main.Handle(), &inside);
  EXPECT_TRUE(driver::WaitUntil([&] { return ScreenPixel(inside.x, inside.y) == RGB(0, 255, 255); }))
      << std::hex << ScreenPixel(inside.x, inside.y);

  // In front of the splash window.
  std::vector<driver::Window> windows = driver::Window::VisibleWindows(setup.Id());
  ASSERT_GE(windows.size(), 2u);
  EXPECT_EQ(windows.front().Caption(), "Payroll Setup");
  driver::SaveScreenshot("setup-install-folder-window");
  setup.Kill();
}

TEST_F(SetupTest, SplashCoversTheScreenWithPictureAndLabel) {
  driver::Process setup = Start(kPayroll);
  driver::Window splash = Splash(setup);
  ASSERT_TRUE(splash);
  ASSERT_TRUE(MainWindow(setup, "Payroll Setup"));
  int width = ::GetSystemMetrics(SM_CXSCREEN);
  int height = ::GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(Describe(splash.ScreenRect()), Describe(RECT{0, 0, width, height}));
  EXPECT_TRUE(splash.Style() & WS_POPUP);
  EXPECT_FALSE(splash.Style() & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));

  driver::Control label = splash.ControlByClass("Static");
  ASSERT_TRUE(label.hwnd);
  driver::Font font = splash.ControlFont(label);
  EXPECT_EQ(font.face, "Arial");
  EXPECT_EQ(font.height, 32);
  EXPECT_FALSE(font.bold);
  // Sized to its text: measured here with the same font.
  winlib::ScreenDc dc(::GetDC(nullptr));
  winlib::GdiObject arial(
      ::CreateFontA(-32, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
  HGDIOBJ old = ::SelectObject(dc.get(), arial.get());
  SIZE text{};
  ::GetTextExtentPoint32A(dc.get(), "Payroll 2.1", 11, &text);
  ::SelectObject(dc.get(), old);
  EXPECT_EQ(Describe(label.rect), Describe(Rect(8, 8, text.cx, text.cy)));

  // Blue behind the label's text; the picture reaches the screen's corners.
  POINT corner{label.rect.left + 1, label.rect.top + 1};
  ::ClientToScreen(splash.Handle(), &corner);
  struct Pixel {
    const char* name;
    POINT at;
    COLORREF color;
  } pixels[] = {
      {"label background", corner, RGB(0, 0, 255)},
      {"sky at the top right", {width - 4, 3}, RGB(10, 40, 110)},
      {"floor at the bottom left", {4, height - 4}, RGB(60, 70, 90)},
  };
  for (const Pixel& p : pixels) {
    SCOPED_TRACE(p.name);
    EXPECT_TRUE(driver::WaitUntil([&] { return ScreenPixel(p.at.x, p.at.y) == p.color; }))
        << std::hex << ScreenPixel(p.at.x, p.at.y);
  }
  setup.Kill();
}

}  // namespace
}  // namespace setuptest
