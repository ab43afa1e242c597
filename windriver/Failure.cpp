#include "windriver/Failure.h"

#include <atomic>
#include <cstdio>

namespace driver {
namespace {

void ToStandardError(const char* file, int line, const std::string& message) {
  std::fprintf(stderr, "%s:%d: %s\n", file, line, message.c_str());
}

std::atomic<FailureReporter> reporter{ToStandardError};

}  // namespace

FailureReporter SetFailureReporter(FailureReporter next) {
  return reporter.exchange(next ? next : ToStandardError);
}

Failure::Failure(std::source_location where) : where_(where) {}

Failure::~Failure() {
  reporter.load()(where_.file_name(), static_cast<int>(where_.line()), text_.str());
}

}  // namespace driver
