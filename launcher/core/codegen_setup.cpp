// The host's entry into the code-generation jobs.
#include "launcher/core/codegen_setup.h"

#include "host/app/exe_dir.h"
#include "launcher/core/codegen/codegen_jobs.h"

// The executable's name stem serves as both the build target and the exe name. When the stem
// cannot be read, no jobs are installed and the config stays unchanged.
void codegen_setup_default(launcher_config* config, const char* title, const char* expected_sha256_setting,
                           const char* expected_crc32_setting) {
    char stem[256];
    if (!exe_name_stem(stem, sizeof stem)) return;
    codegen_config codegen;
    codegen.title = title;
    codegen.target = stem;
    codegen.exe_name = stem;
    codegen.cfg_roots = 1;
    codegen.expected_sha256_setting = expected_sha256_setting;
    codegen.expected_crc32_setting = expected_crc32_setting;
    codegen_install_jobs(config, &codegen);
}
