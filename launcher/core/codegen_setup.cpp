// Minimal form of the launcher core's code-generation jobs until the launcher
// core is built: no jobs are offered and a rebuild cannot start.
#include "launcher/core/codegen_setup.h"

#include <cstdio>

void codegen_setup_default(launcher_config*, const char*) {}

void codegen_exit_relaunch(const char*) {
    std::fprintf(stderr, "[launcher] rebuilding is not available in this build\n");
}
