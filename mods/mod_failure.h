// How every mod entry point reports what it caught.
#pragma once
#include <exception>
#include <string>

// "mods: <operation> failed: <message>" on standard error; the last error
// becomes "Mods are unavailable: " + message.
void mods_report_failure(const char* operation, const std::string& message);
// Reports the exception in flight (inside a catch block).
void mods_report_current_exception(const char* operation);
