/*
 * Writes a run's outcome as a one-line JSON file beside a path, and hands the confirmed game and
 * BIOS selection to the host's selection_changed_fn.
 */
#include "launcher/core/stand_ins_core_b.h"

#include <cstdio>
#include <string>

#include "launcher/core/launcher_model.h"

void write_status_file(const char* path, bool ok, const char* reason) {
    if (!path || !*path) return;
    std::string name = std::string(path) + ".status";
    std::FILE* file = std::fopen(name.c_str(), "w");
    if (!file) return;
    if (ok) {
        std::fputs("{\"ok\":true}\n", file);
    } else {
        std::string why;
        // Escapes for a JSON string: control bytes become spaces, and quotes and backslashes get a
        // backslash; a null reason gives an empty why.
        for (const char* c = reason ? reason : ""; *c; ++c) {
            if (static_cast<unsigned char>(*c) < 32) why += ' ';
            else if (*c == '"' || *c == '\\') why += std::string("\\") + *c;
            else why += *c;
        }
        std::fprintf(file, "{\"ok\":false,\"why\":\"%s\"}\n", why.c_str());
    }
    std::fclose(file);
}

void launcher_cfg_write(const launcher_model* model) {
    if (!model || !model->selection_changed_fn) return;
    // Empty strings stand for no selected game and for no BIOS feature, so the host always gets
    // two strings.
    const char* rom = model->file_selected ? model->file_path : "";
    const char* bios = model->bios_feature ? model->settings.bios_path : "";
    model->selection_changed_fn(model->selection_user_data, rom, bios);
}
