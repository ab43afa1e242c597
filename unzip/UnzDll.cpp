// UNZDLL.DLL: the engine behind a C interface. Whatever happens inside, a call returns a
// status: a C++ exception never reaches the caller, whose runtime may not even know ours.

#include "unzip/UnzDll.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>
#include <string>

#include "unzip/Extract.h"
#include "unzip/UnzDllFileSystem.h"
#include "winlib/Wide.h"

namespace {

std::string Utf8(const wchar_t* text) { return winlib::FromWide(text, CP_UTF8); }

// Copies as much of `text` as fits, never splitting a UTF-8 sequence, and ends it.
void CopyText(char (&to)[UNZDLL_TEXT_SIZE], const std::string& text) {
  size_t length = std::min(text.size(), sizeof to - 1);
  while (length > 0 && length < text.size() &&
         (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
    --length;
  }
  std::memcpy(to, text.data(), length);
  to[length] = '\0';
}

// Whether the caller's request is long enough to hold `field`: a caller of an older
// release sends a shorter one, and nothing past its end is read or written.
#define UNZDLL_HOLDS(request, field) \
  ((request).structSize >= offsetof(UnzDllRequest, field) + sizeof((request).field))

bool IsValid(const UnzDllRequest* request) {
  return request != nullptr && request->structSize >= UNZDLL_REQUEST_SIZE_0 &&
         request->interfaceVersion == UNZDLL_INTERFACE_VERSION &&
         request->archivePath != nullptr && request->targetFolder != nullptr &&
         (request->options & ~(UNZDLL_DIRNAMES | UNZDLL_OVERWRITE | UNZDLL_UPDATE)) == 0 &&
         (request->problemCapacity == 0 || request->problems != nullptr);
}

int32_t Run(UnzDllRequest& request) {
  unzip::ExtractOptions options;
  options.directoryNames = (request.options & UNZDLL_DIRNAMES) != 0;
  options.overwrite = (request.options & UNZDLL_OVERWRITE) != 0;
  options.update = (request.options & UNZDLL_UPDATE) != 0;
  unsigned threads = unzip::DefaultThreadCount();
  if (UNZDLL_HOLDS(request, threads) && request.threads != 0) threads = request.threads;
  unzip::ProgressFunction progress;
  if (UNZDLL_HOLDS(request, progressContext) && request.progress != nullptr) {
    UnzDllProgressFunction call = request.progress;
    void* context = request.progressContext;
    progress = [call, context](const unzip::Progress& p) {
      call(context, p.entriesDone, p.entriesTotal, p.bytesDone, p.bytesTotal);
    };
  }
  unzip::ExtractResult result =
      unzip::ExtractArchive(Utf8(request.archivePath), Utf8(request.targetFolder), options,
                            unzip::DllFileSystem(), threads, progress);

  request.filesWritten = result.filesWritten;
  if (UNZDLL_HOLDS(request, bytesWritten)) request.bytesWritten = result.bytesWritten;
  request.foldersMade = result.foldersMade;
  request.entriesSkipped = result.skipped;
  request.problemCount = static_cast<uint32_t>(result.problems.size());
  uint32_t shown = std::min<uint32_t>(request.problemCount, request.problemCapacity);
  for (uint32_t i = 0; i < shown; ++i) {
    request.problems[i].index = result.problems[i].index;
    request.problems[i].kind = static_cast<uint32_t>(result.problems[i].kind);
    CopyText(request.problems[i].text, unzip::Describe(result.problems[i]));
  }
  if (result.error != unzip::ArchiveError::None) {
    std::string text = unzip::Describe(result.error);
    if (!result.detail.empty()) text += ": " + result.detail;
    CopyText(request.message, text);
    return UNZDLL_REFUSED;
  }
  return result.problems.empty() ? UNZDLL_OK : UNZDLL_NOT_ALL_WRITTEN;
}

}  // namespace

extern "C" __declspec(dllexport) int32_t UNZDLL_CALL UnzDllExec(UnzDllRequest* request) {
  if (!IsValid(request)) return UNZDLL_BAD_REQUEST;
  request->filesWritten = request->foldersMade = request->entriesSkipped = 0;
  request->problemCount = 0;
  request->message[0] = '\0';
  if (UNZDLL_HOLDS(*request, bytesWritten)) request->bytesWritten = 0;
  try {
    return Run(*request);
  } catch (const std::exception& e) {
    CopyText(request->message, std::string("abort exception: ") + e.what());
  } catch (...) {
    CopyText(request->message, "abort exception");
  }
  return UNZDLL_FAULT;
}

extern "C" __declspec(dllexport) uint32_t UNZDLL_CALL GetUnzDllVersion(void) {
  return UNZDLL_VERSION;
}
