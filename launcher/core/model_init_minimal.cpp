/*
 * Builds a launcher model from zero. It copies the caller's settings in, takes the profile and
 * text fields from the config with fallbacks for a null config or null strings, and records a
 * non-empty ROM hint as the selected file. launcher_settings_out hands the working settings back.
 */
#include "launcher/core/model_init_minimal.h"

#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"

void launcher_model_init(launcher_model* model, launcher_settings* settings, const launcher_config* config,
                         const char* rom_hint) {
    // Zeroing first means every field not set below starts at 0 or null. With a null settings
    // pointer, the settings stay zeroed.
    std::memset(model, 0, sizeof *model);
    if (settings) model->settings = *settings;
    model->profile = system_profile_for(config);
    model->title = config && config->title ? config->title : "Launcher";
    model->console_name = config && config->console_name ? config->console_name : "";
    model->media_noun = config && config->media_word ? config->media_word : "ROM";
    model->in_game = config && config->in_game ? 1 : 0;
    model->mods = config ? config->mod_provider_table : nullptr;
    model->active_disc = -1;
    model->view = launcher_view_home;
    model->action = model_action_none;
    if (rom_hint && rom_hint[0]) {
        model->file_selected = 1;
        text_copy(model->file_path, sizeof model->file_path, rom_hint);
    }
}

void launcher_settings_out(launcher_model* model, launcher_settings* settings) {
    if (model && settings) *settings = model->settings;
}

const char* launcher_result_rom_path(const launcher_model* model) {
    if (!model) return "";
    return model->patched_rom_path[0] ? model->patched_rom_path : model->file_path;
}

bool launcher_is_snes(const launcher_config* config) {
    return config && text_equal_ignore_case(config->console_name, "SUPER NINTENDO");
}
