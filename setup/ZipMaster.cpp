#include "setup/ZipMaster.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "unzip/UnzDll.h"
#include "winlib/Owner.h"
#include "winlib/ProgramPath.h"
#include "winlib/Wide.h"
#include "winlib/ui/Dialogs.h"
#include "winlib/ui/Folders.h"

namespace {

constexpr char kNoArchive[] = "Error - no zip file specified!";
constexpr char kNoLibrary[] = "UNZDLL.DLL not found!";
constexpr char kLibraryFault[] = "Fatal Error in UnzDLL.DLL: abort exception";
constexpr uint32_t kProblemsShown = 5;

bool IsFile(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return !path.empty() && attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string FullPath(const std::string& path) {
  DWORD length = ::GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return {};
  std::string full(length, '\0');
  length = ::GetFullPathNameA(path.c_str(), length, full.data(), nullptr);
  full.resize(length);
  return full;
}

std::string Ansi(const char* utf8) {
  return winlib::FromWide(winlib::ToWide(utf8, CP_UTF8), CP_ACP);
}

std::string ProblemsText(const std::string& archive, const UnzDllRequest& request,
                         const std::vector<UnzDllProblem>& problems) {
  std::string text = "These files were not extracted from " + archive + ":\n";
  uint32_t listed = std::min<uint32_t>(request.problemCount, static_cast<uint32_t>(problems.size()));
  for (uint32_t i = 0; i < listed; ++i) {
    text += '\n';
    text += Ansi(problems[i].text);
  }
  if (request.problemCount > listed) {
    text += "\n\nand ";
    text += std::to_string(request.problemCount - listed);
    text += " more (";
    text += std::to_string(request.problemCount);
    text += " in all).";
  }
  return text;
}

}  // namespace

void TZipMaster::Extract() {
  extractedCount_ = 0;
  complete_ = false;
  if (!IsFile(ZipFilename)) {
    winlib::ui::ShowMessage(kNoArchive);
    return;
  }

  // By full path only: a bare name would let the system search the current folder and PATH,
  // where anyone could have put a library of that name.
  winlib::Module library(::LoadLibraryExA((winlib::ProgramFolder() + "UNZDLL.DLL").c_str(), nullptr,
                                          LOAD_WITH_ALTERED_SEARCH_PATH));
  auto exec = library ? reinterpret_cast<UnzDllExecFunction>(
                            reinterpret_cast<void*>(::GetProcAddress(library.get(), "UnzDllExec")))
                      : nullptr;
  auto version = library ? reinterpret_cast<GetUnzDllVersionFunction>(reinterpret_cast<void*>(
                               ::GetProcAddress(library.get(), "GetUnzDllVersion")))
                         : nullptr;
  if (exec == nullptr || version == nullptr || (version() >> 16) != UNZDLL_INTERFACE_VERSION) {
    winlib::ui::ShowMessage(kNoLibrary);
    return;
  }

  // The target as a full path, made when missing, so that nothing depends on whatever the
  // current folder is; then it becomes the current folder, as callers expect.
  std::string target = ExtrBaseDir.empty() ? std::string() : FullPath(ExtrBaseDir);
  if (target.empty()) {
    winlib::ui::ShowMessage("Nothing was extracted from " + ZipFilename + ": no target folder.");
    return;
  }
  winlib::ui::ForceDirectories(target);
  if (winlib::ui::DirectoryExists(target)) ::SetCurrentDirectoryA(target.c_str());

  std::wstring archivePath = winlib::ToWide(ZipFilename);
  std::wstring targetPath = winlib::ToWide(target);
  std::vector<UnzDllProblem> problems(kProblemsShown);
  UnzDllRequest request{};
  request.structSize = sizeof request;
  request.interfaceVersion = UNZDLL_INTERFACE_VERSION;
  request.archivePath = archivePath.c_str();
  request.targetFolder = targetPath.c_str();
  if (ExtrOptions.Contains(ExtrDirNames)) request.options |= UNZDLL_DIRNAMES;
  if (ExtrOptions.Contains(ExtrOverWrite)) request.options |= UNZDLL_OVERWRITE;
  if (ExtrOptions.Contains(ExtrUpdate)) request.options |= UNZDLL_UPDATE;
  request.problems = problems.data();
  request.problemCapacity = kProblemsShown;

  int32_t status = exec(&request);
  if (status != UNZDLL_OK && status != UNZDLL_NOT_ALL_WRITTEN && status != UNZDLL_REFUSED) {
    winlib::ui::ShowMessage(kLibraryFault);
    return;
  }
  extractedCount_ = static_cast<int>(request.filesWritten);
  complete_ = status == UNZDLL_OK;
  if (status == UNZDLL_REFUSED) {
    winlib::ui::ShowMessage("Nothing was extracted from " + ZipFilename + ": " +
                            Ansi(request.message) + ".");
  } else if (request.problemCount != 0) {
    winlib::ui::ShowMessage(ProblemsText(ZipFilename, request, problems));
  }
}
