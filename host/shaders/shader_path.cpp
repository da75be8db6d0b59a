// Where a shader preset named in the settings lives.
#include <cstdio>
#include <cstring>

#include "host/app/exe_dir.h"
#include "host/shaders/shader_preset.h"
#include "platform/files/regular_file.h"

std::string shader_resolve_path(const char* path) {
    static const char prefix[] = "assets/shaders/";
    if (std::strncmp(path, prefix, sizeof prefix - 1)) return path;
    // The bundled shaders sit beside the executable, wherever it was started from.
    char beside_exe[2048];
    if (exe_dir_join(path, beside_exe, sizeof beside_exe)) {
        if (platform_regular_file_opens(beside_exe)) return beside_exe;
    }
    return path;
}
