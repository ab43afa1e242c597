#pragma once
// Where the driver's failures go. The driver does not stop at one: it reports what went wrong
// and returns an empty result (an empty Window, exit code 0xFFFFFFFF), and its caller decides
// whether to go on. A test program turns each report into a failure of the running test
// (tests/driver/GTestFailures.cpp); any other program sets a reporter of its own. Until one is
// set, reports go to standard error.

#include <source_location>
#include <sstream>
#include <string>

namespace driver {

// Receives one failure: the driver's source file and line that found it, and what failed.
// It may be called on any thread that uses the driver.
using FailureReporter = void (*)(const char* file, int line, const std::string& message);

// Sets the reporter for the whole program and returns the one it replaces; nullptr puts back
// the default (standard error).
FailureReporter SetFailureReporter(FailureReporter reporter);

// Collects one failure's text and reports it when the statement ends:
//   Failure() << "no window \"" << caption << "\"";
class Failure {
 public:
  explicit Failure(std::source_location where = std::source_location::current());
  ~Failure();
  Failure(const Failure&) = delete;
  Failure& operator=(const Failure&) = delete;

  template <typename T>
  Failure& operator<<(const T& value) {
    text_ << value;
    return *this;
  }

 private:
  std::source_location where_;
  std::ostringstream text_;
};

}  // namespace driver
