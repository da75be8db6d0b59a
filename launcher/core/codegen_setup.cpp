// The host's entry into the code-generation jobs.
#include "launcher/core/codegen_setup.h"

#include "host/app/exe_dir.h"
#include "launcher/core/codegen/codegen_jobs.h"

void codegen_setup_default(launcher_config* config, const char* title) {
    char stem[256];
    if (!exe_name_stem(stem, sizeof stem)) return;
    codegen_config codegen;
    codegen.title = title;
    codegen.target = stem;
    codegen.exe_name = stem;
    codegen.cfg_roots = 1;
    codegen_install_jobs(config, &codegen);
}
