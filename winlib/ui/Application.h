#pragma once
// The application object: its title (the caption of the program's message boxes), the forms
// it owns, the main form, and the message loop. The loop gives each keystroke to the dialog
// manager of the form it belongs to, so Tab, Enter and Esc work as in a dialog box.

#include <windows.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

namespace winlib::ui {

class TForm;

class TApplication {
 public:
  TApplication() = default;
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Makes the common controls of version 6 available (the manifest asks for them).
  void Initialize();

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }

  // Constructs a form owned by the application. Reference is set before the constructor
  // runs, so the form's creation handler can already reach its window through it. The first
  // form made this way becomes the main form.
  template <typename T>
  void CreateForm(T*& reference);
  TForm* MainForm() const { return mainForm_; }

  // Runs the message loop until the main form closes (Terminate). Returns at once without a
  // main form.
  void Run();
  void Terminate();
  // Gets and dispatches one message, waiting for it; false on WM_QUIT (posted again).
  bool HandleMessage();
  // Dispatches the messages waiting now, without waiting for more. Returns false when one of
  // them was WM_QUIT, whose exit code goes into ExitCode: the caller posts it again
  // (PostQuitMessage) once the loop may end, and until then nothing else sees it.
  bool ProcessMessages(int& exitCode);

  // The standard error box: the error's text, the title as caption, an error icon, one OK.
  void ShowException(const std::exception& error);

  // Forms register and unregister themselves here when they are owned by the application.
  void Own(TForm* form);
  void Forget(TForm* form);
  // Destroys every owned form, the last made first.
  void DestroyForms();

 private:
  void Dispatch(MSG& message);

  std::string title_;
  std::vector<TForm*> forms_;
  TForm* mainForm_ = nullptr;
};

extern TApplication Application;

template <typename T>
void TApplication::CreateForm(T*& reference) {
  void* storage = ::operator new(sizeof(T));
  reference = static_cast<T*>(storage);
  try {
    new (storage) T(this);
  } catch (...) {
    reference = nullptr;
    ::operator delete(storage);
    throw;
  }
  if (mainForm_ == nullptr) mainForm_ = reference;
}

}  // namespace winlib::ui
