#include "guards/ProtectedFolders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "winlib/Owner.h"
#include "winlib/Path.h"
#include "winlib/Registry.h"
#include "winlib/ShellFolders.h"
#include "winlib/Wide.h"

namespace guards {
namespace {

using Paths = std::vector<std::wstring>;

void Add(Paths& paths, std::wstring path) {
  // Expanded where the registry stores %USERPROFILE%\... as REG_EXPAND_SZ.
  if (path.find(L'%') != std::wstring::npos) {
    wchar_t expanded[MAX_PATH * 4];
    DWORD n = ::ExpandEnvironmentStringsW(path.c_str(), expanded, MAX_PATH * 4);
    if (n != 0 && n <= MAX_PATH * 4) path = expanded;
  }
  if (!path.empty()) paths.push_back(std::move(path));
}

void AddEnvironment(Paths& paths, const wchar_t* name) {
  wchar_t value[MAX_PATH * 2];
  DWORD n = ::GetEnvironmentVariableW(name, value, MAX_PATH * 2);
  if (n != 0 && n < MAX_PATH * 2) Add(paths, value);
}

void AddValues(Paths& paths, HKEY root, const std::wstring& keyPath, REGSAM view,
               std::initializer_list<std::wstring> names) {
  winlib::RegistryReader key(root, keyPath, view);
  for (const std::wstring& name : names) Add(paths, key.ReadText(name));
}

// Every text value of the key: Shell Folders and User Shell Folders name one folder each.
void AddAllValues(Paths& paths, HKEY root, const std::wstring& keyPath) {
  winlib::RegistryReader key(root, keyPath);
  for (const std::wstring& name : key.ValueNames()) Add(paths, key.ReadText(name));
}

// The profiles root, Public and Default, and the folder of every profile on the machine.
void AddProfiles(Paths& paths) {
  winlib::RegistryReader list(HKEY_LOCAL_MACHINE,
                              L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList");
  for (const wchar_t* name :
       {L"ProfilesDirectory", L"Public", L"Default", L"ProgramData", L"AllUsersProfile"}) {
    Add(paths, list.ReadText(name));
  }
  for (const std::wstring& profile : list.SubkeyNames()) {
    Add(paths, winlib::RegistryReader(list.get(), profile).ReadText(L"ProfileImagePath"));
  }
}

void AddCsidlFolders(Paths& paths) {
  // CSIDL values are small numbers with gaps; the ones a system lacks fail.
  for (int csidl = 0; csidl < 0x40; ++csidl) {
    wchar_t path[MAX_PATH] = L"";
    if (SUCCEEDED(::SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_DONT_VERIFY, nullptr,
                                     SHGFP_TYPE_CURRENT, path))) {
      Add(paths, path);
    }
  }
}

// The known folders that the system lists (IKnownFolderManager), and a few by name in case it
// lists none. COM comes from ole32, loaded here from the system folder, so that the program
// imports statically only what the loader always takes from there.
void AddKnownFolders(Paths& paths) {
  winlib::Module ole32(::LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!ole32) return;
  auto coInitializeEx = reinterpret_cast<HRESULT(WINAPI*)(void*, DWORD)>(
      reinterpret_cast<void*>(::GetProcAddress(ole32.get(), "CoInitializeEx")));
  auto coUninitialize = reinterpret_cast<void(WINAPI*)()>(
      reinterpret_cast<void*>(::GetProcAddress(ole32.get(), "CoUninitialize")));
  auto coCreateInstance = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**)>(
      reinterpret_cast<void*>(::GetProcAddress(ole32.get(), "CoCreateInstance")));
  auto coTaskMemFree = reinterpret_cast<void(WINAPI*)(void*)>(
      reinterpret_cast<void*>(::GetProcAddress(ole32.get(), "CoTaskMemFree")));
  if (!coInitializeEx || !coUninitialize || !coCreateInstance || !coTaskMemFree) return;

  auto addKnown = [&](REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path))) Add(paths, path);
    coTaskMemFree(path);
  };
  HRESULT init = coInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IKnownFolderManager* manager = nullptr;
  if (SUCCEEDED(coCreateInstance(CLSID_KnownFolderManager, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IKnownFolderManager, reinterpret_cast<void**>(&manager)))) {
    KNOWNFOLDERID* ids = nullptr;
    UINT count = 0;
    if (SUCCEEDED(manager->GetFolderIds(&ids, &count))) {
      for (UINT i = 0; i < count; ++i) addKnown(ids[i]);
      coTaskMemFree(ids);
    }
    manager->Release();
  }
  for (REFKNOWNFOLDERID id : {FOLDERID_Downloads, FOLDERID_Fonts, FOLDERID_Favorites,
                              FOLDERID_Pictures, FOLDERID_Public, FOLDERID_ProgramData,
                              FOLDERID_UserProfiles, FOLDERID_ProgramFilesCommon,
                              FOLDERID_ProgramFilesCommonX86, FOLDERID_Profile}) {
    addKnown(id);
  }
  if (SUCCEEDED(init)) coUninitialize();
}

void AddSystemFolders(Paths& paths, Paths& windows) {
  wchar_t path[MAX_PATH + 1];
  if (UINT n = ::GetWindowsDirectoryW(path, MAX_PATH); n != 0 && n < MAX_PATH) windows.push_back(path);
  if (UINT n = ::GetSystemWindowsDirectoryW(path, MAX_PATH); n != 0 && n < MAX_PATH) {
    windows.push_back(path);
  }
  AddEnvironment(windows, L"SystemRoot");
  AddEnvironment(windows, L"windir");
  if (UINT n = ::GetSystemDirectoryW(path, MAX_PATH); n != 0 && n < MAX_PATH) Add(paths, path);
  if (UINT n = ::GetSystemWow64DirectoryW(path, MAX_PATH); n != 0 && n < MAX_PATH) Add(paths, path);
  Add(paths, winlib::TemporaryFolder());
}

// A 32-bit process on 64-bit Windows reads the x86 folder under both the 32-bit names; the
// native folders are named by ProgramW6432 and the 64-bit view of the registry.
void AddProgramFiles(Paths& paths) {
  for (const wchar_t* name : {L"ProgramW6432", L"CommonProgramW6432", L"ProgramFiles",
                              L"ProgramFiles(x86)", L"CommonProgramFiles",
                              L"CommonProgramFiles(x86)", L"ProgramData", L"ALLUSERSPROFILE",
                              L"PUBLIC", L"USERPROFILE", L"APPDATA", L"LOCALAPPDATA"}) {
    AddEnvironment(paths, name);
  }
  for (REGSAM view : {REGSAM(KEY_WOW64_64KEY), REGSAM(KEY_WOW64_32KEY)}) {
    AddValues(paths, HKEY_LOCAL_MACHINE, winlib::ToWide(winlib::kCurrentVersionKey), view,
              {winlib::ToWide(winlib::kProgramFilesDirValue), L"ProgramFilesDir (x86)",
               L"ProgramW6432Dir", L"CommonFilesDir", L"CommonFilesDir (x86)", L"CommonW6432Dir"});
  }
}

}  // namespace

ProtectedSet CollectProtectedFolders() {
  Paths paths;
  Paths windows;
  // First: asking the shell for its Programs folder rewrites this value with the shell's own
  // (Wine does, as Windows keeps the old Shell Folders key current for programs that read
  // it), and the value the program group was found by must stay protected.
  Add(paths, winlib::ToWide(winlib::ProgramsFolderIfText()));
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    for (const char* folders : {winlib::kShellFoldersKey, winlib::kUserShellFoldersKey}) {
      AddAllValues(paths, root, winlib::ToWide(std::string(winlib::kExplorerKey) + "\\" + folders));
    }
  }
  AddSystemFolders(paths, windows);
  AddProgramFiles(paths);
  AddProfiles(paths);
  AddCsidlFolders(paths);
  AddKnownFolders(paths);
  paths.insert(paths.end(), windows.begin(), windows.end());
  return ProtectedSet(paths, windows);
}

const ProtectedSet& ProtectedFolders() {
  static const ProtectedSet folders = CollectProtectedFolders();
  return folders;
}

}  // namespace guards
