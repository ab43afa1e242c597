#pragma once
// TZipMaster, the installer's archive component: it extracts one ZIP archive into a folder
// through UNZDLL.DLL and shows the user what went wrong in plain "Setup" boxes: a missing
// archive or library, a fault inside the library and the entries not written are told, not
// raised. What can still leave Extract is what fails around the library: memory for its
// texts (std::bad_alloc), the window that carries progress to this thread (winlib::Error),
// and whatever OnProgress raises. The install procedure guards each call.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

enum ExtrOption {
  ExtrDirNames,   // write each entry under its stored folder path; missing folders are made
  ExtrOverWrite,  // replace an existing file without a question
  ExtrUpdate,     // write an entry only when no file of its name exists or the entry is newer
};

// The set of ExtrOption values, built the way the install procedure does: emptied, then
// options added one by one.
class ExtrOptionSet {
 public:
  ExtrOptionSet() = default;
  ExtrOptionSet(std::initializer_list<ExtrOption> options) {
    for (ExtrOption option : options) Include(option);
  }
  void Include(ExtrOption option) { bits_ |= Bit(option); }
  bool Contains(ExtrOption option) const { return (bits_ & Bit(option)) != 0; }
  bool operator==(const ExtrOptionSet&) const = default;

 private:
  static unsigned Bit(ExtrOption option) { return 1u << static_cast<unsigned>(option); }
  unsigned bits_ = 0;
};

class TZipMaster {
 public:
  std::string ZipFilename;  // the archive
  std::string ExtrBaseDir;  // the target folder
  ExtrOptionSet ExtrOptions;

  // Extracts every entry of ZipFilename below ExtrBaseDir:
  // - ExtractedCount is 0 first, then the number of files written;
  // - no archive: "Error - no zip file specified!", nothing else happens;
  // - UNZDLL.DLL is loaded for the call, by its full path in the folder of the running
  //   program only (never the current folder or PATH), and freed afterwards; when that fails
  //   or the library is not ours: "UNZDLL.DLL not found!" and nothing is extracted;
  // - a missing ExtrBaseDir is made with its parents; the folder becomes the process's
  //   current folder and stays so; entries are never written to any other current folder;
  // - a fault inside the library: "Fatal Error in UnzDLL.DLL: abort exception";
  // - entries not written (unsafe name, damaged, encrypted, unsupported, not writable), or
  //   an archive refused as a whole, are named in one box after the extraction.
  // The library works on a worker thread while this, the window thread, dispatches messages;
  // every box is shown here once it has ended.
  void Extract();

  // Called on the window thread while Extract runs, with the entries of this archive dealt
  // with so far and the archive's entry count; last with the final counts. A library too old
  // to report progress never calls it.
  std::function<void(uint32_t entriesDone, uint32_t entriesTotal)> OnProgress;

  int ExtractedCount() const { return extractedCount_; }
  // The sizes of those files; nothing when the library is too old to tell.
  std::optional<uint64_t> ExtractedBytes() const { return extractedBytes_; }
  // True when the last Extract reached the library and every entry of the archive was
  // written or, in update mode, deliberately left alone; false after any of the messages.
  bool Complete() const { return complete_; }

 private:
  int extractedCount_ = 0;
  std::optional<uint64_t> extractedBytes_;
  bool complete_ = false;
};

// One pass of the install procedure through Zip: every entry of Archive below Target, with
// Mode and ExtrDirNames. The files written in FilesWritten; true when Zip.Complete().
bool ExtractPass(TZipMaster& zip, const std::string& archive, const std::string& target,
                 ExtrOption mode, int* filesWritten);
