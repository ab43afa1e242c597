#include "kitcheck/DiscardingFileSystem.h"

namespace kitcheck {
namespace {

class DiscardedFile : public unzip::OutputFile {
 public:
  bool Write(const void*, size_t, std::string*) override { return true; }
  bool Commit(unzip::Ticks, std::string*) override { return true; }
};

}  // namespace

std::unique_ptr<unzip::OutputFile> DiscardingFileSystem::CreateOutput(const std::string&,
                                                                      const std::string&,
                                                                      std::string*) {
  return std::make_unique<DiscardedFile>();
}

}  // namespace kitcheck
