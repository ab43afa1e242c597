#pragma once
// The two data passes of an installation, as Setup runs them and the kit checker describes
// them: which archive each extracts and which folders below the install folder it tests,
// makes and fills. Setup and the checker read these from here so that the checker reports
// what Setup really does with a name.
//
// Pass 2 (DontReplace) tests for the fixed folder Data but makes and fills the folder named
// after its archive; pass 3 (DontReplace2) tests for and makes the folder named after its
// archive but fills the fixed folder Reports. Each runs only when its tested folder is absent,
// so data left by an earlier installation is not replaced.

#include <string>

namespace kit {

// The passes by their numbers, as the kit reference, the checker's plan and Setup's progress
// all count them: pass 1 extracts the main archive (ZipName) into the install folder, pass 2
// the DontReplace archive and pass 3 the DontReplace2 archive.
inline constexpr int kMainPass = 1;
inline constexpr int kPassCount = 3;

struct DataPass {
  int number;           // 2 or 3
  const char* key;      // the [Settings] key that names the archive
  std::string archive;  // its value, relative to the kit folder; empty: the pass never runs
  // One name each below the install folder (no "\" or "/" in it); empty text is the install
  // folder itself.
  std::string tested;  // its presence skips the pass
  std::string made;    // made, one level, before the extraction
  std::string filled;  // the extraction's target

  // Why the pass cannot run, judged on the names alone (DataFolderNameProblem): the clause
  // "the DontReplace setting ".. .zip" names the folder ".. ", which is made of dots only, so
  // it is not a folder inside the install folder". Empty when the archive is not set or every
  // folder is the install folder or one name inside it. Setup refuses the kit for it when OK
  // is pressed, before anything is written (".. " is read as the install folder's parent:
  // the pass would make and fill a folder outside it, or test the parent and never run).
  std::string Refusal() const;
};

DataPass DontReplacePass(const std::string& archive);
DataPass DontReplace2Pass(const std::string& archive);

}  // namespace kit
