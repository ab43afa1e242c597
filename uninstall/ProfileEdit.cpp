#include "uninstall/ProfileEdit.h"

#include "uninstall/ExIni.h"
#include "winlib/Error.h"
#include "winlib/Wide.h"
#include "winlib/Writing.h"

void WriteProfileValueReplacing(const std::string& folder, const std::string& name,
                                const std::string& shown, const std::string& section,
                                const std::string& key, const std::string& value) {
  try {
    winlib::WriteFolder into(winlib::ToWide(folder));
    const std::wstring wideName = winlib::ToWide(name);
    winlib::NewFile edit(into, wideName);
    edit.Write(winlib::ReadWholeFile(into.Below(wideName)));
    {
      // The profile functions take only a path; the copy is theirs until Reclaim, which
      // refuses it if it was replaced meanwhile.
      TExInifile ini(winlib::FromWide(edit.Lend()));
      ini.WriteString(section, key, value);
      ini.Flush();
    }
    edit.Reclaim();
    edit.Commit();
  } catch (const winlib::Error&) {
    throw winlib::Error(winlib::Format("Unable to write to %s", folder + shown));
  }
}
