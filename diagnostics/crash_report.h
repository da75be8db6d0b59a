// Minimal form of the crash report until the diagnostics subsystem is built:
// the progress log on standard error and the fatal record.
#pragma once

// printf-style progress line: "[host +S.mmms] text" on standard error, the
// time counted from the first line of the process; text cut to 191 bytes.
void breadcrumb_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Keeps the text of a fatal error for the crash report (null is kept as
// "(null)", longer text is cut to 511 bytes) and logs it as "FATAL: %s".
void fatal_record(const char* text);
// The last recorded fatal text, or null when none was recorded.
const char* fatal_record_last();
