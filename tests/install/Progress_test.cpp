// The install-folder window while archives extract: the progress bar below the buttons moves,
// the window keeps answering (it never counts as hung), OK, Cancel, Browse and the close box
// do nothing until the extraction ends, and they work again after a stop.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/install/InstallKit.h"
#include "testsupport/ZipBuilder.h"

using installtest::AnswerMessages;
using installtest::Confirm;
using installtest::InstallKit;
using installtest::kComplete;
using installtest::TypeAndPressOk;
using Texts = std::vector<std::string>;

namespace {

constexpr const char* kProgressClass = "msctls_progress32";
constexpr UINT kHungAfter = 200;  // milliseconds: what counts as answering in time

// Many small files below Many\ besides the kit's own three.
void AddManyFiles(InstallKit& kit, int count) {
  installtest::Entries& entries = kit.archives["Books.zip"];
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Many/%02d/file%05d.txt", i / 500, i);
    entries[name] = std::string(200, static_cast<char>('a' + i % 26)) + name;
  }
}

// True when the window's thread takes WM_NULL within kHungAfter.
bool Answers(const driver::Window& form) {
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutA(form.Handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kHungAfter,
                               &result) != 0;
}

struct ButtonsState {
  bool ok, cancel, browse;
};

ButtonsState Buttons(const driver::Window& form) {
  return {form.ControlByText("OK").enabled, form.ControlByText("Cancel").enabled,
          form.ControlByText("Browse").enabled};
}

std::string Describe(const ButtonsState& s) {
  return std::string("OK ") + (s.ok ? "on" : "off") + ", Cancel " + (s.cancel ? "on" : "off") +
         ", Browse " + (s.browse ? "on" : "off");
}

}  // namespace

// A kit of some twenty thousand small files takes seconds under Wine (a few thousand are done
// in about a second). Meanwhile the bar shows and moves forward up to the entries of the whole
// kit, the window answers WM_NULL in time at every probe, the buttons are off, and closing the
// window does not end the program under the extraction: the installation completes as usual.
TEST(ProgressTest, LargeKitShowsTheBarMovingAndTheWindowKeepsAnswering) {
  constexpr int kMany = 24000;
  InstallKit kit;
  AddManyFiles(kit, kMany);
  kit.Write();

  driver::Process setup = kit.Start("network");
  driver::Window form = kit.Form(setup);
  ASSERT_TRUE(form);
  EXPECT_FALSE(form.ControlByClass(kProgressClass).visible) << "no bar before OK";
  TypeAndPressOk(form, kit.installDir);
  Confirm(setup, "OK");

  driver::Control bar;
  ASSERT_TRUE(driver::WaitUntil([&] {
    bar = form.ControlByClass(kProgressClass);
    return bar.visible;
  })) << "the bar never showed";
  int range = static_cast<int>(::SendMessageA(bar.hwnd, PBM_GETRANGE, FALSE, 0));
  EXPECT_EQ(range, kMany + 3) << "the entries of the kit's one archive";

  std::vector<int> shot;  // the positions at the two screenshots
  int probes = 0, late = 0, lastPosition = 0, backwards = 0;
  bool closeTried = false;
  std::vector<std::string> buttonsOn;
  while (!driver::Window::Find("Setup", driver::milliseconds{0}, setup.Id()) && setup.Running()) {
    ++probes;
    if (!Answers(form)) ++late;
    bar = form.ControlByClass(kProgressClass);
    if (!bar.visible) break;
    int position = static_cast<int>(::SendMessageA(bar.hwnd, PBM_GETPOS, 0, 0));
    if (position < lastPosition) ++backwards;
    lastPosition = position;
    ButtonsState buttons = Buttons(form);
    // Only what was read while the bar still showed counts: the extraction may end between.
    if (!form.ControlByClass(kProgressClass).visible) break;
    if (buttons.ok || buttons.cancel || buttons.browse) buttonsOn.push_back(Describe(buttons));
    if (position > 0 && position < range &&
        (shot.empty() || (shot.size() == 1 && position >= shot[0] + range / 5))) {
      driver::SaveScreenshot("progress-" + std::to_string(shot.size() + 1));
      shot.push_back(position);
    }
    if (!closeTried && position > range / 3) {
      form.Close();
      closeTried = true;
    }
    ::Sleep(40);
  }

  EXPECT_GT(probes, 20) << "the extraction was over too soon to watch";
  EXPECT_EQ(late, 0) << "of " << probes << " WM_NULL probes";
  EXPECT_EQ(backwards, 0);
  EXPECT_EQ(buttonsOn, std::vector<std::string>{}) << "buttons on while extracting";
  ASSERT_EQ(shot.size(), 2u) << "the bar was not seen at two places before the end; range "
                             << range << ", last position " << lastPosition;
  EXPECT_LT(shot[0], shot[1]);
  EXPECT_TRUE(closeTried);

  EXPECT_EQ(AnswerMessages(setup), Texts{std::to_string(kMany + 3) + kComplete});
  EXPECT_EQ(setup.WaitExit(), 0u);
  EXPECT_TRUE(testenv::FileExists(kit.Dir() + "Many\\15\\file07999.txt"));
}

// A pass that stops the installation shows its box while the buttons are still off and the
// bar still shows; once the box is answered the window is as before OK, and Cancel works.
TEST(ProgressTest, AfterAStopTheButtonsWorkAgainAndTheBarIsGone) {
  struct Case {
    const char* name;
    const char* archive;  // the one that holds an entry outside its target
    const char* dontReplace;
  };
  const Case cases[] = {
      {"main archive", "Books.zip", ""},
      {"pass 2", "Data.zip", "Data.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallKit kit;
    kit.dontReplace = c.dontReplace;
    kit.archives["Data.zip"] = {{"people.csv", "Ada"}};
    testzip::ZipBuilder unsafe;
    unsafe.AddFile("../escaped.txt", "outside");
    for (const auto& [name, data] : kit.archives[c.archive]) unsafe.AddFile(name, data);
    kit.rawArchives[c.archive] = unsafe.Build();
    kit.Write();

    driver::Process setup = kit.Start("network");
    driver::Window form = kit.Form(setup);
    ASSERT_TRUE(form);
    TypeAndPressOk(form, kit.installDir);
    Confirm(setup, "OK");
    driver::Window box = driver::Window::WaitFor("Setup", driver::kDefaultWait, setup.Id());
    ASSERT_TRUE(box);
    EXPECT_EQ(Describe(Buttons(form)), "OK off, Cancel off, Browse off");
    EXPECT_TRUE(form.ControlByClass(kProgressClass).visible);
    EXPECT_EQ(AnswerMessages(setup).size(), 1u);

    EXPECT_TRUE(driver::WaitUntil([&] { return Buttons(form).ok; })) << Describe(Buttons(form));
    EXPECT_EQ(Describe(Buttons(form)), "OK on, Cancel on, Browse on");
    EXPECT_FALSE(form.ControlByClass(kProgressClass).visible);
    EXPECT_TRUE(setup.Running());
    form.Click("Cancel");
    EXPECT_EQ(setup.WaitExit(), 4u) << "the exit code of an installation stopped part way";
  }
}
