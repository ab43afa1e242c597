#include "kitcheck/Workstation.h"

namespace kitcheck {

Workstation ThisWorkstation() { return {"C:\\Program Files", "<Programs>", true}; }

}  // namespace kitcheck
