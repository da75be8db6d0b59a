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
