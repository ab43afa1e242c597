#include "setup/ShellLink.h"

#include <objidl.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <cstdio>

#include "kit/InstallNames.h"
#include "winlib/Error.h"
#include "winlib/Wide.h"

using Microsoft::WRL::ComPtr;

namespace {

// CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER.
constexpr DWORD kShellLinkContext = 5;

// The three references to the one object, given back in the order the object's users expect:
// the file interface, then the link interface, then the creating IUnknown. The destructor
// keeps that order also when an error leaves early (ComPtr members alone would rely on the
// declaration order).
struct LinkReferences {
  ComPtr<IUnknown> object;
  ComPtr<IShellLinkA> link;
  ComPtr<IPersistFile> file;
  ~LinkReferences() {
    file.Reset();
    link.Reset();
    object.Reset();
  }
};

}  // namespace

std::string OleErrorMessage(HRESULT code) {
  std::string text = winlib::SystemMessage(static_cast<DWORD>(code));
  if (!text.empty()) return text;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "OLE error %.8lx", static_cast<unsigned long>(code));
  return buffer;
}

void CreateShellLink(const std::string& TargetPath, const std::string& LinkName,
                     const std::string& LinkArguments, const std::string& LinkFolder) {
  LinkReferences refs;
  HRESULT created = ::CoCreateInstance(CLSID_ShellLink, nullptr, kShellLinkContext, IID_IUnknown,
                                       reinterpret_cast<void**>(refs.object.GetAddressOf()));
  if (FAILED(created)) throw winlib::Error(OleErrorMessage(created));
  if (FAILED(refs.object->QueryInterface(IID_IShellLinkA,
                                         reinterpret_cast<void**>(refs.link.GetAddressOf()))) ||
      FAILED(refs.object->QueryInterface(IID_IPersistFile,
                                         reinterpret_cast<void**>(refs.file.GetAddressOf())))) {
    throw winlib::Error("Interface not supported");
  }

  // std::string::c_str() of an empty text is "", never null, as the setters want.
  refs.link->SetArguments(LinkArguments.c_str());
  refs.link->SetPath(TargetPath.c_str());
  refs.link->SetWorkingDirectory(kit::ExtractFilePath(TargetPath).c_str());

  const std::wstring linkFile = winlib::ToWide(kit::ShortcutFile(LinkFolder, LinkName));
  refs.file->Save(linkFile.c_str(), FALSE);
}
