// Minimal form until the coverage capture is built: the options are ignored.
#include "diagnostics/coverage_launch.h"

void tier2_set_launch(int, int, int) {}
