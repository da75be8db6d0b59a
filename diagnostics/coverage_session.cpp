// Minimal form of the coverage capture's session entry points until the
// coverage capture is built: the capture stays off and records nothing.
#include "diagnostics/coverage_session.h"

void tier2_set_entry_resolver(tier2_entry_resolver_fn) {}
void tier2_set_flush_hook(tier2_flush_hook_fn) {}
void tier2_shutdown() {}
void tier2_begin_session(const char*, const char*, const char*, const char*) {}
void tier2_set_module_id(const char*) {}
void tier2_set_config_flag(int) {}
void tier2_tick() {}
void tier2_checkpoint(const char*) {}
