#include "setup/ZipMaster.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <optional>
#include <vector>

#include "kit/KitFiles.h"
#include "kit/SetupMessages.h"
#include "setup/WorkerCall.h"
#include "unzip/ArchiveError.h"
#include "unzip/Extract.h"
#include "unzip/UnzDll.h"
#include "winlib/Error.h"
#include "winlib/Owner.h"
#include "winlib/Path.h"
#include "winlib/ProgramPath.h"
#include "winlib/Wide.h"
#include "winlib/ui/BaseWindow.h"
#include "winlib/ui/Dialogs.h"

namespace {

constexpr char kLibraryFault[] = "Fatal Error in UnzDLL.DLL: abort exception";
constexpr uint32_t kProblemsShown = 5;

std::string Ansi(const char* utf8) {
  return winlib::FromWide(winlib::ToWide(utf8, CP_UTF8), CP_ACP);
}

// One entry that was not extracted, as a sentence: its name, what became of it, and why. The
// library words it "name: reason (detail)", the detail of a read or a write being the system's
// call and text; a line that does not read so (cut short to fit, or of a kind this program
// does not know) is shown as the library gave it.
std::string PlainProblem(const UnzDllProblem& problem) {
  const std::string text = Ansi(problem.text);
  const auto kind = static_cast<unzip::ProblemKind>(problem.kind);
  const std::string reason = std::string(": ") + unzip::Describe(kind);
  size_t at = text.find(reason);
  std::string rest;
  for (; at != std::string::npos; at = text.find(reason, at + 1)) {
    rest = text.substr(at + reason.size());
    if (rest.empty() || (rest.starts_with(" (") && rest.ends_with(")"))) break;
  }
  if (at == std::string::npos) return text;
  const std::string name = text.substr(0, at);
  const std::string detail = rest.empty() ? std::string() : rest.substr(2, rest.size() - 3);
  const std::string inBrackets = detail.empty() ? std::string() : " (" + detail + ")";
  const std::string systemSaid =
      detail.empty() ? std::string() : " (the system's reason: " + detail + ")";
  using unzip::ProblemKind;
  switch (kind) {
    case ProblemKind::UnsafeName:
      return name +
             " was refused: Windows would not take its name for a file inside the target folder" +
             inBrackets + ".";
    case ProblemKind::UndecodableName:
      return name + " was refused: its name cannot be read as a file name" + inBrackets + ".";
    case ProblemKind::SymbolicLink: return name + " is a symbolic link, which Setup does not make.";
    case ProblemKind::Encrypted: return name + " is encrypted, which Setup cannot extract.";
    case ProblemKind::UnsupportedMethod:
      return name + " is compressed by a method Setup cannot extract" + inBrackets + ".";
    case ProblemKind::ReadFailed:
      return name + " could not be read from the archive" + systemSaid + ".";
    case ProblemKind::FolderFailed:
      return name + " could not be written, as its folder could not be made" + systemSaid + ".";
    case ProblemKind::WriteFailed: return name + " could not be written" + systemSaid + ".";
    default:
      return name + " is damaged in the archive (" + unzip::Describe(kind) +
             (detail.empty() ? "" : ", " + detail) + ").";
  }
}

// The box for an archive refused as a whole. The library words it "reason" or, when the
// system failed it, "reason: Call(path): text"; that one is told as a sentence of its own with
// what the user can do, then the system's reason.
std::string RefusalText(const std::string& archive, const std::string& message) {
  using unzip::ArchiveError;
  const struct {
    ArchiveError error;
    const char* remedy;
  } kBySystem[] = {
      {ArchiveError::CannotOpen,
       "Make sure the kit folder can be read and no program holds the archive open"},
      {ArchiveError::ReadFailed, "Make sure the kit folder (a share, a CD) can still be reached"},
      {ArchiveError::TargetUnavailable, "Make sure the install folder can be written to"},
  };
  const std::string lead = "Nothing was extracted from " + archive + ": ";
  for (const auto& by : kBySystem) {
    const std::string reason = std::string(unzip::Describe(by.error)) + ": ";
    if (message.starts_with(reason)) {
      return winlib::WithSystemReason(
          lead + unzip::Describe(by.error) + ". " + by.remedy + ", then install again.",
          message.substr(reason.size()));
    }
  }
  return lead + message + ".";
}

std::string ProblemsText(const std::string& archive, const UnzDllRequest& request,
                         const std::vector<UnzDllProblem>& problems) {
  std::string text = "These files were not extracted from " + archive + ":\n";
  uint32_t listed = std::min<uint32_t>(request.problemCount, static_cast<uint32_t>(problems.size()));
  for (uint32_t i = 0; i < listed; ++i) {
    text += '\n';
    text += PlainProblem(problems[i]);
  }
  if (request.problemCount > listed) {
    text += "\n\nand ";
    text += std::to_string(request.problemCount - listed);
    text += " more (";
    text += std::to_string(request.problemCount);
    text += " in all).";
  }
  text +=
      "\n\nInstall again once the cause is mended: a file that is damaged or refused needs a new "
      "archive from whoever made the kit; one that could not be written, a folder that can be "
      "written to and no program that holds the file open.";
  return text;
}

// The first library release that takes a thread count and reports progress, and the first
// that reports the bytes written.
constexpr uint32_t kProgressRelease = 1;
constexpr uint32_t kBytesRelease = 2;

// The request size a library of Release takes: an older one refuses a larger request.
uint32_t RequestSizeFor(uint32_t release) {
  if (release >= kBytesRelease) return sizeof(UnzDllRequest);
  return release >= kProgressRelease ? UNZDLL_REQUEST_SIZE_1 : UNZDLL_REQUEST_SIZE_0;
}
constexpr UINT kProgressMessage = WM_APP + 1;
// Often enough for the bar to move smoothly.
constexpr DWORD kRefresh = 40;

// Carries the library's progress from its worker threads to the window thread: the workers
// keep the highest counts in atomics and post one message to a message-only window when none
// is waiting, which the window thread's dispatching (also a modal move loop's) delivers, at
// most once in kRefresh ms: one that comes sooner is held back by a timer, and the workers post
// nothing until it has been delivered. Under Wine each post, and each redraw of the bar, is a
// few requests to the one wineserver that every file made waits for; posted and drawn for each
// file, they were as many as the files' own.
class ProgressRelay : public winlib::ui::BaseWindow {
 public:
  explicit ProgressRelay(const std::function<void(uint32_t, uint32_t)>& handler) : handler_(handler) {
    CreateHandle({.className = "TZipMasterProgress", .owner = HWND_MESSAGE});
  }
  ~ProgressRelay() override { DestroyHandle(); }

  static void UNZDLL_CALL Report(void* context, uint32_t entriesDone, uint32_t entriesTotal,
                                 uint64_t, uint64_t) {
    auto* relay = static_cast<ProgressRelay*>(context);
    // Workers finish entries in any order; the bar only moves forward.
    uint32_t seen = relay->done_.load();
    while (seen < entriesDone && !relay->done_.compare_exchange_weak(seen, entriesDone)) {
    }
    relay->total_.store(entriesTotal);
    if (!relay->posted_.exchange(true)) ::PostMessageA(relay->Handle(), kProgressMessage, 0, 0);
  }

  // On the window thread: hands the latest counts to the handler.
  void Deliver() {
    posted_.store(false);
    lastDelivered_ = ::GetTickCount();
    handler_(done_.load(), total_.load());
  }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kProgressMessage) {
      DWORD since = ::GetTickCount() - lastDelivered_;
      if (since < kRefresh && ::SetTimer(Handle(), kTimer, kRefresh - since, nullptr)) return 0;
      Deliver();
      return 0;
    }
    if (message == WM_TIMER && wParam == kTimer) {
      ::KillTimer(Handle(), kTimer);
      Deliver();
      return 0;
    }
    return BaseWindow::HandleMessage(message, wParam, lParam);
  }

 private:
  const std::function<void(uint32_t, uint32_t)>& handler_;
  std::atomic<uint32_t> done_{0};
  std::atomic<uint32_t> total_{0};
  std::atomic<bool> posted_{false};
  static constexpr UINT_PTR kTimer = 1;
  DWORD lastDelivered_ = ::GetTickCount() - kRefresh;  // the first counts go at once
};

}  // namespace

void TZipMaster::Extract() {
  extractedCount_ = 0;
  extractedBytes_.reset();
  complete_ = false;
  if (!winlib::IsFile(ZipFilename)) {
    winlib::ui::ShowMessage(kit::kNoZipFileSpecified);
    return;
  }

  // By full path only: a bare name would let the system search the current folder and PATH,
  // where anyone could have put a library of that name. What it imports comes from the search
  // that start-up restricted. No LOAD_WITH_ALTERED_SEARCH_PATH: Wine refuses it for a path on a
  // share (ERROR_INVALID_PARAMETER), and the library's folder is the program's own anyway.
  winlib::Module library(
      ::LoadLibraryExA((winlib::ProgramFolder() + kit::kUnzDll).c_str(), nullptr, 0));
  auto exec = library ? reinterpret_cast<UnzDllExecFunction>(
                            reinterpret_cast<void*>(::GetProcAddress(library.get(), "UnzDllExec")))
                      : nullptr;
  auto version = library ? reinterpret_cast<GetUnzDllVersionFunction>(reinterpret_cast<void*>(
                               ::GetProcAddress(library.get(), "GetUnzDllVersion")))
                         : nullptr;
  if (exec == nullptr || version == nullptr || (version() >> 16) != UNZDLL_INTERFACE_VERSION) {
    winlib::ui::ShowMessage(kit::kUnzDllNotFound);
    return;
  }

  // The target as a full path, made when missing, so that nothing depends on whatever the
  // current folder is; then it becomes the current folder, as callers expect.
  std::string target =
      ExtrBaseDir.empty() ? std::string() : winlib::FullPathName(ExtrBaseDir).value_or(std::string());
  if (target.empty()) {
    winlib::ui::ShowMessage("Nothing was extracted from " + ZipFilename + ": no target folder.");
    return;
  }
  winlib::ForceDirectories(target);
  if (winlib::DirectoryExists(target)) ::SetCurrentDirectoryA(target.c_str());

  std::wstring archivePath = winlib::ToWide(ZipFilename);
  std::wstring targetPath = winlib::ToWide(target);
  std::vector<UnzDllProblem> problems(kProblemsShown);
  UnzDllRequest request{};
  // An older library refuses a request larger than its own: it is sent the size it knows.
  const uint32_t release = version() & 0xFFFF;
  bool reportsProgress = release >= kProgressRelease;
  request.structSize = RequestSizeFor(release);
  request.interfaceVersion = UNZDLL_INTERFACE_VERSION;
  request.archivePath = archivePath.c_str();
  request.targetFolder = targetPath.c_str();
  if (ExtrOptions.Contains(ExtrDirNames)) request.options |= UNZDLL_DIRNAMES;
  if (ExtrOptions.Contains(ExtrOverWrite)) request.options |= UNZDLL_OVERWRITE;
  if (ExtrOptions.Contains(ExtrUpdate)) request.options |= UNZDLL_UPDATE;
  request.problems = problems.data();
  request.problemCapacity = kProblemsShown;

  std::optional<ProgressRelay> relay;
  if (reportsProgress && OnProgress) {
    relay.emplace(OnProgress);
    request.progress = &ProgressRelay::Report;
    request.progressContext = &*relay;
  }

  int32_t status = UNZDLL_FAULT;
  // The library's C interface lets nothing through; it runs beside the window thread, which
  // keeps answering messages meanwhile.
  RunWhileDispatching([&] { status = exec(&request); });
  if (relay) relay->Deliver();
  if (status != UNZDLL_OK && status != UNZDLL_NOT_ALL_WRITTEN && status != UNZDLL_REFUSED) {
    winlib::ui::ShowMessage(kLibraryFault);
    return;
  }
  extractedCount_ = static_cast<int>(request.filesWritten);
  if (release >= kBytesRelease) extractedBytes_ = request.bytesWritten;
  complete_ = status == UNZDLL_OK;
  if (status == UNZDLL_REFUSED) {
    winlib::ui::ShowMessage(RefusalText(ZipFilename, Ansi(request.message)));
  } else if (request.problemCount != 0) {
    winlib::ui::ShowMessage(ProblemsText(ZipFilename, request, problems));
  }
}

bool ExtractPass(TZipMaster& zip, const std::string& archive, const std::string& target,
                 ExtrOption mode, int* filesWritten) {
  zip.ZipFilename = archive;
  zip.ExtrBaseDir = target;
  zip.ExtrOptions = {};
  zip.ExtrOptions.Include(mode);
  zip.ExtrOptions.Include(ExtrDirNames);
  zip.Extract();
  *filesWritten = zip.ExtractedCount();
  return zip.Complete();
}
