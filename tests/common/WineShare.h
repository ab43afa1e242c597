#pragma once
// A network share for tests of programs started from one. Wine serves \\server\share\... from
// the folder dosdevices\unc\server\share of its prefix; this makes such a folder, a real one
// inside the prefix (so the runner's sandbox check holds), and removes it with what it holds.

#include <string>

namespace testenv {

class WineShare {
 public:
  WineShare();
  ~WineShare();
  WineShare(const WineShare&) = delete;
  WineShare& operator=(const WineShare&) = delete;
  // "\\server\share", without a trailing "\".
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
  std::string folder_;  // the share's folder by its \\?\unix\ name
};

}  // namespace testenv
