// Run-ahead: the hidden frames run after each displayed one.
#pragma once

// True when the run-ahead depth is above 0 and the system object exists.
bool runahead_active();
