// Makes each failure the window driver reports a failure of the running test, at the place in
// the driver that found it, as if the driver had called ADD_FAILURE itself.
#include <gtest/gtest.h>

#include "windriver/Failure.h"

namespace {

void AddTestFailure(const char* file, int line, const std::string& message) {
  ADD_FAILURE_AT(file, line) << message;
}

[[maybe_unused]] const bool installed = (driver::SetFailureReporter(AddTestFailure), true);

}  // namespace
