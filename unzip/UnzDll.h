/* The C interface of UNZDLL.DLL, shared by the library and the installer that loads it.
 * Plain C types only; strings in are UTF-16 paths, strings out are UTF-8. The caller owns
 * every buffer; the library fills them and never keeps a pointer after a call returns. */
#ifndef UNZIP_UNZDLL_H
#define UNZIP_UNZDLL_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#ifdef _WIN32
#define UNZDLL_CALL __stdcall
#else
#define UNZDLL_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* GetUnzDllVersion returns UNZDLL_INTERFACE_VERSION in its high 16 bits; a caller refuses a
 * library with another interface version. The low 16 bits are the release, which only adds:
 * release 1 adds the request's fields after message[], release 2 the bytes written after
 * those. A caller sets them, and a structSize that holds them, only for a library of that
 * release or later; an older library takes the size of its own release only. */
#define UNZDLL_INTERFACE_VERSION 1u
#define UNZDLL_RELEASE 2u
#define UNZDLL_VERSION ((UNZDLL_INTERFACE_VERSION << 16) | UNZDLL_RELEASE)

/* Options, combined with |. */
#define UNZDLL_DIRNAMES 0x1u  /* write entries under their stored folders */
#define UNZDLL_OVERWRITE 0x2u /* replace existing files */
#define UNZDLL_UPDATE 0x4u    /* replace an existing file only with a newer entry */

/* Results of UnzDllExec. */
#define UNZDLL_OK 0              /* every entry written or deliberately left alone */
#define UNZDLL_NOT_ALL_WRITTEN 1 /* some entries were not written: see problems */
#define UNZDLL_REFUSED 2         /* the archive was refused as a whole: see message */
#define UNZDLL_BAD_REQUEST 3     /* the request breaks this contract; nothing was done */
#define UNZDLL_FAULT 4           /* an unexpected failure inside the library: see message */

#define UNZDLL_TEXT_SIZE 512

typedef struct UnzDllProblem {
  uint32_t index;               /* the entry's position in the central directory */
  uint32_t kind;                /* the engine's problem kind, for programs */
  char text[UNZDLL_TEXT_SIZE];  /* "name: reason", UTF-8, cut short to fit, always ended */
} UnzDllProblem;

/* Entries finished (written, made, skipped or failed) of all the archive's entries, and
 * their uncompressed sizes as declared. Called once with nothing done, then once per entry
 * finished, each call with more done than the one before and never two at once, the last
 * with entriesDone == entriesTotal; called from any of the library's threads (the caller
 * passes it on to its own), never after UnzDllExec has returned. */
typedef void(UNZDLL_CALL* UnzDllProgressFunction)(void* context, uint32_t entriesDone,
    uint32_t entriesTotal, uint64_t bytesDone, uint64_t bytesTotal);

typedef struct UnzDllRequest {
  /* Set by the caller. */
  uint32_t structSize;          /* sizeof(UnzDllRequest), or UNZDLL_REQUEST_SIZE_0 */
  uint32_t interfaceVersion;    /* UNZDLL_INTERFACE_VERSION */
  const wchar_t* archivePath;
  const wchar_t* targetFolder;  /* made, with its parents, when missing */
  uint32_t options;
  UnzDllProblem* problems;      /* room for problemCapacity problems; may be null when 0 */
  uint32_t problemCapacity;
  /* Filled by the library. */
  uint32_t filesWritten;        /* files only: not folders, skipped or failed entries */
  uint32_t foldersMade;
  uint32_t entriesSkipped;
  uint32_t problemCount;        /* all problems, also those beyond problemCapacity */
  char message[UNZDLL_TEXT_SIZE]; /* UTF-8 reason for UNZDLL_REFUSED or UNZDLL_FAULT */
  /* Release 1: set by the caller. */
  uint32_t threads;                 /* 0: the library's default; 1: one thread */
  UnzDllProgressFunction progress;  /* may be null; called from any worker thread */
  void* progressContext;
  /* Release 2: filled by the library. */
  uint64_t bytesWritten;            /* the sizes of the files counted in filesWritten */
} UnzDllRequest;

/* The size of the first release's request, the smallest structSize a library takes, and
 * the size of release 1's. */
#define UNZDLL_REQUEST_SIZE_0 (offsetof(UnzDllRequest, message) + UNZDLL_TEXT_SIZE)
#define UNZDLL_REQUEST_SIZE_1 (offsetof(UnzDllRequest, progressContext) + sizeof(void*))

/* Extracts the whole archive as the request says; returns one of the UNZDLL_ results. */
int32_t UNZDLL_CALL UnzDllExec(UnzDllRequest* request);
uint32_t UNZDLL_CALL GetUnzDllVersion(void);

typedef int32_t(UNZDLL_CALL* UnzDllExecFunction)(UnzDllRequest*);
typedef uint32_t(UNZDLL_CALL* GetUnzDllVersionFunction)(void);

#ifdef __cplusplus
}
#endif

#endif /* UNZIP_UNZDLL_H */
