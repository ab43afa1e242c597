#pragma once
// The modal folder-selection dialog: an edit box holding the folder, the subfolders of the
// folder shown to walk into (".." walks out), OK and Cancel.

#include <string>

namespace winlib::ui {

enum TSelectDirOpt : unsigned {
  sdAllowCreate = 1,    // a folder that does not exist may be typed
  sdPerformCreate = 2,  // such a folder is made, with its parents, before the dialog returns
  sdPrompt = 4,         // and the user is asked first; No keeps the dialog open
};
using TSelectDirOpts = unsigned;

inline constexpr const char* kCreateFolderQuestion =
    "The specified directory does not exist. Create it?";

// Shows the dialog starting at Directory. True when confirmed: Directory then holds the chosen
// folder as a full path without trailing "\" (except at a drive root). False when cancelled
// or closed: Directory is unchanged. HelpContext 0 shows no Help button; this dialog has none.
bool SelectDirectory(std::string& directory, TSelectDirOpts options, int helpContext);

}  // namespace winlib::ui
