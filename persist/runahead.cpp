// Minimal form of run-ahead until the save-data subsystem is built: it is
// never active.
#include "persist/runahead.h"

bool runahead_active() { return false; }
