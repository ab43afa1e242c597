#pragma once
// The real file-system seam with a racer's step between two of the engine's calls: just before
// or just after the commit of the file of a given name, the step runs (a folder of the tree
// renamed away and a link put in its place, say). Where a real
// racer has to be lucky, this one comes exactly between the two calls, every run. Every call
// goes through to the real seam unchanged, folders and all.

#include <functional>
#include <mutex>
#include <string>

#include "unzip/FileSystem.h"

class RacingFileSystem : public unzip::FileSystem {
 public:
  explicit RacingFileSystem(unzip::FileSystem& real) : real_(real) {}

  // Runs `step` once, at the first commit of a file named `name` (an entry's last part): just
  // before the commit, with the file written under its temporary name, or just after it,
  // whatever its outcome.
  enum class When { BeforeCommit, AfterCommit };
  void AtCommitOf(std::string name, When when, std::function<void()> step);
  // Whether the step has run.
  bool Raced();

  char Separator() const override { return real_.Separator(); }
  std::unique_ptr<unzip::ArchiveFile> OpenArchive(const std::string& path,
                                                  std::string* error) override {
    return real_.OpenArchive(path, error);
  }
  bool MakeDirectory(const std::string& path, std::string* error) override {
    return real_.MakeDirectory(path, error);
  }
  std::unique_ptr<unzip::Folder> OpenTarget(const std::string& path, std::string* error) override {
    return real_.OpenTarget(path, error);
  }
  std::unique_ptr<unzip::Folder> OpenFolder(unzip::Folder& parent, const std::string& name,
                                            bool* isLink, std::string* error) override {
    return real_.OpenFolder(parent, name, isLink, error);
  }
  unzip::FileInfo Stat(unzip::Folder& folder, const std::string& name) override {
    return real_.Stat(folder, name);
  }
  std::unique_ptr<unzip::OutputFile> CreateOutput(unzip::Folder& folder, const std::string& name,
                                                  std::string* error) override;
  void RemoveLeftovers(unzip::Folder& folder) override { real_.RemoveLeftovers(folder); }
  std::optional<unzip::Ticks> LocalToUtc(const unzip::CivilTime& local) override {
    return real_.LocalToUtc(local);
  }

 private:
  friend class RacingOutputFile;
  void Committing(const std::string& name, When when);

  unzip::FileSystem& real_;
  std::mutex mutex_;  // the engine calls from all its threads at once
  std::string name_;
  When when_ = When::AfterCommit;
  std::function<void()> step_;
  bool raced_ = false;
};
