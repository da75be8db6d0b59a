// Reading last_run_report.json in tests: strictly valid JSON, top-level keys
// in the writer's order.
#pragma once
#include <string>
#include <vector>

#include "tests/support/json_check.h"

// The top-level keys in order; "fatal" only when a fatal error was recorded.
std::vector<std::string> crash_report_expected_keys(bool with_fatal);
// Parses the file; false with the reason in *error when it is missing or invalid.
bool crash_report_read(const std::string& path, json_value* report, std::string* error);
// Files in the folder whose names begin with "crash_report_".
std::vector<std::string> crash_report_copies(const std::string& folder);

// The function names of each stack frame of a thread in the report, as a
// developer finds them: a frame named "<module file>+0x<offset>" through
// addr2line on its file (the module's path) and offset, inlined callers
// included; a frame named by its symbol, that symbol. A frame that neither
// resolves gets no names. Empty with *error set when addr2line cannot run.
std::vector<std::vector<std::string>> crash_frame_functions(const json_value& frames, std::string* error);
// True when the frames, in order, pass through each function named (a
// substring of one of a frame's names), each in a later frame than the last.
bool crash_frames_pass_through(const std::vector<std::vector<std::string>>& functions,
                               const std::vector<std::string>& wanted, size_t first_frame_limit);
