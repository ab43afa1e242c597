#include "kitcheck/DiscardingFileSystem.h"

namespace kitcheck {
namespace {

class DiscardedFile : public unzip::OutputFile {
 public:
  explicit DiscardedFile(unzip::FileIdentity id) : id_(id) {}
  bool Write(const void*, size_t, std::string*) override { return true; }
  unzip::CommitStatus Commit(unzip::Ticks, unzip::Committed* done, std::string*) override {
    *done = {id_, std::nullopt};
    return unzip::CommitStatus::Done;
  }

 private:
  unzip::FileIdentity id_;
};

}  // namespace

std::unique_ptr<unzip::Folder> DiscardingFileSystem::OpenTarget(const std::string& path,
                                                                std::string*) {
  return std::make_unique<unzip::Folder>(path, unzip::FileIdentity{0, nextId_++});
}

std::unique_ptr<unzip::Folder> DiscardingFileSystem::OpenFolder(unzip::Folder& parent,
                                                                const std::string& name,
                                                                bool* isLink, std::string*) {
  *isLink = false;
  return std::make_unique<unzip::Folder>(parent.path() + Separator() + name,
                                         unzip::FileIdentity{0, nextId_++});
}

std::unique_ptr<unzip::OutputFile> DiscardingFileSystem::CreateOutput(unzip::Folder&,
                                                                      const std::string&,
                                                                      std::string*) {
  return std::make_unique<DiscardedFile>(unzip::FileIdentity{0, nextId_++});
}

}  // namespace kitcheck
