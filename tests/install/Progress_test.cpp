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

#include "tests/common/HeldPoint.h"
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

// Files below Many\ besides the kit's own three, a hundred a folder.
void AddManyFiles(InstallKit& kit, int count) {
  installtest::Entries& entries = kit.archives["Books.zip"];
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Many/%02d/file%05d.txt", i / 100, i);
    entries[name] = std::string(200, static_cast<char>('a' + i % 26)) + name;
  }
}

// A file of the kit before which the test build of the library (held\UNZDLL.DLL) stops the
// whole extraction until the test lets it go.
struct HeldEntry : testenv::HeldPoint {
  HeldEntry(const std::string& folder, const std::string& tag)
      : HeldPoint("held-" + testenv::UniqueName(tag) + ".txt"), name(folder + Point()) {}
  std::string name;  // in the archive
};

// True when the window's thread takes WM_NULL. While the extraction is held it never would if
// the extraction ran on that thread, so no time bound is needed to tell.
bool Answers(const driver::Window& form) {
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutA(form.Handle(), WM_NULL, 0, 0, SMTO_NORMAL,
                               static_cast<UINT>(driver::kDefaultWait.count()), &result) != 0;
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

// The extraction is held at two files of the kit until the test has looked, so it is seen
// under way on any machine: the bar shows and moves forward between the two, up to the entries
// of the whole kit, the window answers, the buttons are off, and closing the window does not
// end the program under the extraction: the installation completes as usual.
TEST(ProgressTest, ExtractionShowsTheBarMovingAndTheWindowKeepsAnswering) {
  constexpr int kMany = 400;
  InstallKit kit;
  kit.unzDll = "held\\UNZDLL.DLL";
  AddManyFiles(kit, kMany);
  // Right after the hundred files of Many\00 and of Many\02: a quarter and three quarters of
  // the way. Their folders' names may be short names (a '~' in at most 12 characters), which
  // could stand for any name beside them, so the library's threads extract each only after
  // every entry before it, and every entry after it only after it: whichever folders the
  // threads are in, each hold comes with exactly the entries before it done.
  const HeldEntry first("Many/00~/", "first"), second("Many/02~/", "second");
  for (const HeldEntry* held : {&first, &second}) kit.archives["Books.zip"][held->name] = "held";
  const int entries = kMany + 5;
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
  EXPECT_EQ(range, entries) << "the entries of the kit's one archive";
  auto position = [&] { return static_cast<int>(::SendMessageA(bar.hwnd, PBM_GETPOS, 0, 0)); };

  // At each hold the bar has reached what was extracted before it: the first file's folder,
  // then two more folders and the first file.
  ASSERT_TRUE(first.WaitReached()) << "the extraction never reached " << first.name;
  EXPECT_TRUE(driver::WaitUntil([&] { return position() > 0; })) << "the bar never moved";
  const int atFirst = position();
  EXPECT_TRUE(Answers(form)) << "the window does not answer while the extraction is held";
  EXPECT_EQ(Describe(Buttons(form)), "OK off, Cancel off, Browse off");
  EXPECT_TRUE(form.ControlByClass(kProgressClass).visible);
  driver::SaveScreenshot("progress-1");
  form.Close();
  first.Release();

  ASSERT_TRUE(second.WaitReached()) << "the extraction never reached " << second.name;
  EXPECT_TRUE(driver::WaitUntil([&] { return position() >= atFirst + range / 5; }))
      << "the bar stayed near " << position() << " from " << atFirst << " of " << range;
  EXPECT_LT(position(), range);
  EXPECT_TRUE(Answers(form)) << "the window does not answer while the extraction is held";
  EXPECT_EQ(Describe(Buttons(form)), "OK off, Cancel off, Browse off");
  EXPECT_TRUE(form.Visible()) << "the close box ended the window under the extraction";
  driver::SaveScreenshot("progress-2");
  second.Release();

  EXPECT_EQ(AnswerMessages(setup), Texts{std::to_string(entries) + kComplete});
  EXPECT_EQ(setup.WaitExit(), 0u);
  EXPECT_TRUE(testenv::FileExists(kit.Dir() + "Many\\03\\file00399.txt"));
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
