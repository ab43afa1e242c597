#include "uninstall/FolderKept.h"

#include "winlib/Wide.h"

std::string FolderKeptText(const std::string& folder, const FolderRemoval& removal) {
  if (!removal.refusal.empty()) return "The folder " + folder + " was left in place: " + removal.refusal + ".";
  if (removal.remaining == 0) return {};
  std::string items = std::to_string(removal.remaining) +
                      (removal.remaining == 1 ? " item remains" : " items remain");
  // An entry left by a cancel has no reason of the system's.
  std::string reason = removal.firstReason.empty() && removal.cancelled
                           ? "The removal was cancelled."
                           : removal.firstReason;
  return "The folder " + folder + " could not be removed completely. " + items + "; the first is " +
         winlib::FromWide(removal.firstRemaining) + ": " + reason;
}
