// The one-line JSON status file beside a file another process waits on:
// {"ok":true} or {"ok":false,"why":"<reason>"}.
#pragma once

// Writes "<path>.status" through a safe replacement, so a reader never sees
// half a line. Nothing for an empty path; a status that cannot be written
// is said on standard error. A null reason reads as empty. In
// the reason control characters become blanks and bytes that are not UTF-8
// become "?", so the line is always valid JSON.
void write_status_file(const char* path, bool ok, const char* reason);

