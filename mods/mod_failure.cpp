/*
 * Logs a mod failure to standard error and sets the shared mod manager's last error, naming caught
 * exceptions by rethrowing them.
 */
#include "mods/mod_failure.h"

#include <cstdio>

#include "mods/catalog/mod_manager.h"

void mods_report_failure(const char* operation, const std::string& message) {
    std::fprintf(stderr, "mods: %s failed: %s\n", operation, message.c_str());
    mod_manager_instance().last_error = "Mods are unavailable: " + message;
}

void mods_report_current_exception(const char* operation) {
    try {
        // Rethrows the exception being handled so the catch clauses below can classify it; outside
        // a handler a bare throw calls std::terminate.
        throw;
    } catch (const std::exception& e) {
        mods_report_failure(operation, e.what());
    } catch (...) {
        mods_report_failure(operation, "unknown exception");
    }
}
