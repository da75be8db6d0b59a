// Stand-ins for the status-file and last-selection services, which another
// branch builds under the same names and signatures.
#pragma once

struct launcher_model;

// One JSON line at "<path>.status": {"ok":true} or {"ok":false,"why":"..."}.
void write_status_file(const char* path, bool ok, const char* reason);
// Remembers the confirmed selection; here it only tells the host.
void launcher_cfg_write(const launcher_model* model);
