#pragma once
// The numerics' diagnostics as error-log lines: what the program hands to kinetics and product.
#include "kinetics/Diagnostics.h"

namespace tubalyx {

// Every noted line becomes one line of error.txt (see TextLog.h).
Diagnostics& ErrorLogDiagnostics();

}  // namespace tubalyx
