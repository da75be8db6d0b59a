// The program's loaded modules (the executable and its shared libraries)
// with the build id of each, read ahead of any crash so that a handler only
// reads a table: it may not ask the dynamic loader.
#pragma once
#include <cstdint>

constexpr int platform_module_limit = 256;

struct platform_module {
    uint64_t base;   // lowest mapped address
    uint64_t size;   // span of its loaded segments
    uint64_t bias;   // load address minus the file's own addresses: pc - bias is what addr2line reads
    char path[1024];
    char build_id[129];  // lowercase hex, empty when the file carries none
};

// Reads the modules again when any were loaded or unloaded since the last
// read (the first call always reads). Not for signal handlers; a call while
// another thread reads returns at once.
void platform_modules_refresh();
// The table as last read, in the loader's order (at most the first 256);
// safe in a signal handler.
int platform_module_count();
const platform_module* platform_module_at(int index);
// The module whose mapping holds the address, or null.
const platform_module* platform_module_holding(uint64_t address);
// The module path's last component.
const char* platform_module_file_name(const platform_module* module);
