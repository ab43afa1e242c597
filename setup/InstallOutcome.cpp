#include "setup/InstallOutcome.h"

TInstallOutcome Combine(TInstallOutcome soFar, TInstallOutcome latest) {
  if (latest == TInstallOutcome::Completed) return latest;
  return static_cast<int>(latest) > static_cast<int>(soFar) ? latest : soFar;
}
