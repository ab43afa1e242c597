#include "tests/unzip/RacingFileSystem.h"

#include <utility>

class RacingOutputFile : public unzip::OutputFile {
 public:
  RacingOutputFile(std::unique_ptr<unzip::OutputFile> real, RacingFileSystem& fs, std::string name)
      : real_(std::move(real)), fs_(fs), name_(std::move(name)) {}
  bool Write(const void* data, size_t size, std::string* error) override {
    return real_->Write(data, size, error);
  }
  unzip::CommitStatus Commit(unzip::Ticks modified, unzip::Committed* done,
                             std::string* error) override {
    fs_.Committing(name_, RacingFileSystem::When::BeforeCommit);
    unzip::CommitStatus status = real_->Commit(modified, done, error);
    fs_.Committing(name_, RacingFileSystem::When::AfterCommit);
    return status;
  }

 private:
  std::unique_ptr<unzip::OutputFile> real_;
  RacingFileSystem& fs_;
  std::string name_;
};

void RacingFileSystem::AtCommitOf(std::string name, When when, std::function<void()> step) {
  std::lock_guard<std::mutex> lock(mutex_);
  name_ = std::move(name);
  when_ = when;
  step_ = std::move(step);
  raced_ = false;
}

bool RacingFileSystem::Raced() {
  std::lock_guard<std::mutex> lock(mutex_);
  return raced_;
}

std::unique_ptr<unzip::OutputFile> RacingFileSystem::CreateOutput(unzip::Folder& folder,
                                                                  const std::string& name,
                                                                  std::string* error) {
  std::unique_ptr<unzip::OutputFile> real = real_.CreateOutput(folder, name, error);
  if (!real) return nullptr;
  return std::make_unique<RacingOutputFile>(std::move(real), *this, name);
}

void RacingFileSystem::Committing(const std::string& name, When when) {
  std::function<void()> step;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (raced_ || !step_ || name != name_ || when != when_) return;
    raced_ = true;
    step = std::move(step_);
  }
  step();
}
