// The floor for making files under Wine: N files of 14 KB written with a plain
// CreateFileW/WriteFile/CloseHandle loop, spread over T threads, in folders of 500 as an
// installation kit lays them out. Whatever an installer does on top (reading, inflating,
// checking, renaming into place) it cannot make files faster than this in the same prefix.
//   winefloor.exe FOLDER N [THREADS [engine|relative|staging]]
// "engine" makes each file with the calls UNZDLL.DLL makes per file instead (a temporary
// name, its byte-range lock and link count, the time set and the file's index read through
// the handle, the rename through it into place relative to the held folder), to tell the cost
// of those calls from the rest of an extraction. "staging" makes the same calls but opens the
// temporary name in a small folder of its own beside the target folders (FOLDER\~staging),
// relative to that held folder, and renames it across into place: Wine reads a whole folder
// to look up a name that is not there, and this asks whether reading a small one instead
// for the temporary name pays. "relative" makes the temporary name relative to its own held
// folder, as the library does for a folder's first few files: Wine 8 looks up every name
// relative to a handle under one lock for the whole process, which "engine", making the name
// by its path, does not take.
// Prints the seconds from the first file to the last one closed.
#include <windows.h>
#include <winternl.h>
#include <process.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The tree's shape; WINEFLOOR_LONG_NAMES=1 makes growth.sh's long names instead: empty files
// named with 250 characters (folder included), in folders of 1,000.
DWORD fileSize = 14 * 1024;
int perFolder = 500;
bool longNames = false;

struct Job {
  std::wstring folder;
  int count = 0;
  std::atomic<int> next{0};
  std::atomic<int> failed{0};
  std::vector<char> data;
  bool engineCalls = false;
  HANDLE staging = nullptr;     // the held staging folder in "staging" mode
  bool relative = false;        // "relative": the temporary name made relative to its folder
  std::vector<HANDLE> folders;  // held open, one per folder, for the engine's renames
};

// Renames an open file to `name` in `folder`, as the library's commit does.
bool RenameInto(HANDLE file, HANDLE folder, const std::wstring& name) {
  struct Header {
    BOOLEAN replaceIfExists;
    HANDLE rootDirectory;
    ULONG fileNameLength;
    WCHAR fileName[1];
  };
  std::vector<unsigned char> buffer(offsetof(Header, fileName) + (name.size() + 1) * 2);
  Header header{FALSE, folder, static_cast<ULONG>(name.size() * 2), {}};
  std::memcpy(buffer.data(), &header, offsetof(Header, fileName));
  std::memcpy(buffer.data() + offsetof(Header, fileName), name.data(), name.size() * 2);
  IO_STATUS_BLOCK io{};
  return NtSetInformationFile(file, &io, buffer.data(), static_cast<ULONG>(buffer.size()),
                              FileRenameInformation) >= 0;
}

// Makes `name` new in `folder` with DELETE access, by NtCreateFile relative to the handle.
HANDLE CreateIn(HANDLE folder, const std::wstring& name) {
  UNICODE_STRING unicode{static_cast<USHORT>(name.size() * 2), static_cast<USHORT>(name.size() * 2),
                         const_cast<PWSTR>(name.c_str())};
  OBJECT_ATTRIBUTES attributes{sizeof attributes,    folder,  &unicode,
                               OBJ_CASE_INSENSITIVE, nullptr, nullptr};
  IO_STATUS_BLOCK io{};
  HANDLE file = nullptr;
  NTSTATUS status = NtCreateFile(
      &file, GENERIC_WRITE | DELETE | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL,
      0, FILE_CREATE, FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  return status >= 0 ? file : INVALID_HANDLE_VALUE;
}

// Whether the open file still has a name, as the library asks after taking its lock.
bool LinkedStill(HANDLE file) {
  IO_STATUS_BLOCK io{};
  FILE_STANDARD_INFORMATION standard{};
  NTSTATUS status =
      NtQueryInformationFile(file, &io, &standard, sizeof standard, FileStandardInformation);
  return status >= 0 && standard.NumberOfLinks != 0;
}

std::wstring FolderOf(const Job& job, int index) {
  return job.folder + L"\\" + std::to_wstring(index / perFolder);
}

// File number Index's name: "file<index>.dat", or growth.sh's long name ("000123xxx...": the
// number in six digits, then "x" up to 250 characters with a folder of "d<n>/").
std::wstring NameOf(int index) {
  if (!longNames) return L"file" + std::to_wstring(index) + L".dat";
  std::wstring digits = std::to_wstring(index);
  std::wstring name = std::wstring(digits.size() < 6 ? 6 - digits.size() : 0, L'0') + digits;
  size_t folder = 2 + std::to_wstring(index / perFolder).size();
  return name + std::wstring(250 - folder - name.size(), L'x');
}

unsigned __stdcall Write(void* argument) {
  auto* job = static_cast<Job*>(argument);
  for (int i = job->next++; i < job->count; i = job->next++) {
    std::wstring name = NameOf(i);
    std::wstring path = FolderOf(*job, i) + L"\\" + name;
    std::wstring temp = path + L".tmp";
    HANDLE file = job->staging != nullptr ? CreateIn(job->staging, name + L".tmp")
                  : job->relative
                      ? CreateIn(job->folders[i / perFolder], name + L".tmp")
                      : ::CreateFileW((job->engineCalls ? temp : path).c_str(),
                                      GENERIC_WRITE | (job->engineCalls ? DELETE : 0), 0, nullptr,
                                      job->engineCalls ? CREATE_NEW : CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file == INVALID_HANDLE_VALUE) {
      ++job->failed;
      continue;
    }
    if (fileSize != 0 && (!::WriteFile(file, job->data.data(), fileSize, &written, nullptr) ||
                          written != fileSize)) {
      ++job->failed;
    }
    if (job->engineCalls && (!::LockFile(file, 0, 0, 1, 0) || !LinkedStill(file))) {
      ++job->failed;
    }
    if (job->engineCalls) {
      FILETIME time{0xD53E8000u, 0x01D5C4A0u};  // 2020
      IO_STATUS_BLOCK io{};
      LARGE_INTEGER index{};
      ::SetFileTime(file, nullptr, nullptr, &time);
      if (NtQueryInformationFile(file, &io, &index, sizeof index, FileInternalInformation) < 0 ||
          !RenameInto(file, job->folders[i / perFolder], name)) {
        ++job->failed;
      }
    }
    ::CloseHandle(file);
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: winefloor FOLDER N [THREADS [engine|relative|staging]]\n");
    return 2;
  }
  Job job;
  job.folder = argv[1];
  job.count = _wtoi(argv[2]);
  int threads = argc > 3 ? _wtoi(argv[3]) : 1;
  std::wstring mode = argc > 4 ? argv[4] : L"";
  job.engineCalls = mode == L"engine" || mode == L"staging" || mode == L"relative";
  job.relative = mode == L"relative";
  if (job.count <= 0 || threads <= 0) return 2;
  if (const char* value = std::getenv("WINEFLOOR_LONG_NAMES"); value && value[0] == '1') {
    fileSize = 0;
    perFolder = 1000;
    longNames = true;
  }
  job.data.resize(fileSize);
  for (DWORD i = 0; i < fileSize; ++i) job.data[i] = static_cast<char>('a' + i % 26);

  LARGE_INTEGER frequency, start, end;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  // The folders first, as an extraction makes each folder before the files in it.
  ::CreateDirectoryW(job.folder.c_str(), nullptr);
  if (mode == L"staging") {
    std::wstring staging = job.folder + L"\\~staging";
    ::CreateDirectoryW(staging.c_str(), nullptr);
    job.staging = ::CreateFileW(staging.c_str(), FILE_READ_ATTRIBUTES | FILE_TRAVERSE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (job.staging == INVALID_HANDLE_VALUE) return 1;
  }
  for (int i = 0; i < job.count; i += perFolder) {
    ::CreateDirectoryW(FolderOf(job, i).c_str(), nullptr);
    if (job.engineCalls) {
      job.folders.push_back(::CreateFileW(FolderOf(job, i).c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    }
  }
  std::vector<HANDLE> workers;
  for (int t = 1; t < threads; ++t) {
    workers.push_back(reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, &Write, &job, 0, nullptr)));
  }
  Write(&job);
  for (HANDLE worker : workers) {
    ::WaitForSingleObject(worker, INFINITE);
    ::CloseHandle(worker);
  }
  ::QueryPerformanceCounter(&end);
  for (HANDLE folder : job.folders) ::CloseHandle(folder);
  if (job.staging != nullptr) ::CloseHandle(job.staging);
  double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
  std::printf("%.3f\n", seconds);
  if (job.failed != 0) {
    std::fprintf(stderr, "%d files could not be written\n", job.failed.load());
    return 1;
  }
  return 0;
}
