#include "launcher/core/files/last_selection.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/app/exe_dir.h"
#include "host/rom/remembered_path.h"
#include "launcher/core/disc/disc_set.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/core/play/launch_readiness.h"
#include "platform/files/absolute_path.h"
#include "platform/files/file_replace.h"
#include "platform/files/paths.h"
#include "platform/files/regular_file.h"

namespace {

constexpr size_t max_cfg_path = 1099;
constexpr size_t max_disc_list = 4159;
constexpr size_t max_program_dir = 1024;

std::string exe_dir_for_tests;
bool exe_dir_overridden = false;

bool has_separator(const char* text) { return std::strpbrk(text, "/\\") != nullptr; }

// A name that is a path of its own is not joined to a folder.
bool stands_alone(const char* name) {
    return has_separator(name) || (std::strlen(name) > 2 && name[1] == ':');
}

// The path in the file at path when it names a file that opens.
bool read_remembered(const char* path, char* out, size_t size, bool* too_long) {
    if (std::strlen(path) > 1023) return false;
    std::vector<char> line(size);
    const remembered_read read = remembered_path_read(path, line.data(), size);
    if (read == remembered_read::too_long && too_long) *too_long = true;
    if (read != remembered_read::found || !platform_regular_file_opens(line.data())) return false;
    text_copy(out, size, line.data());
    return true;
}

const char* rom_cfg_name(const launcher_model* model) {
    return model->rom_cfg_name && model->rom_cfg_name[0] ? model->rom_cfg_name : "rom.cfg";
}

// Every disc's path in set order, joined with line feeds; paths that do not
// fit are left off.
std::string joined_disc_paths(const launcher_model* model) {
    std::string joined;
    for (int i = 0; i < launcher_disc_count(model); i++) {
        const char* path = launcher_disc_path(model, i);
        if (!path[0]) continue;
        size_t added = std::strlen(path) + (joined.empty() ? 0 : 1);
        if (joined.size() + added > max_disc_list) continue;
        if (!joined.empty()) joined += '\n';
        joined += path;
    }
    return joined;
}

// What launcher_cfg_write remembers; game_kept leaves rom.cfg and disc.cfg
// as they were.
struct selection_values {
    const char* rom;
    const char* disc;
    const char* bios;
    bool game_kept;
};

// The folders a last-selection file is written in, the working folder ("")
// first, each place once: the same file written twice would only tell its
// failure twice.
std::vector<std::string> selection_folders(const std::vector<std::string>& more) {
    std::vector<std::string> folders = {""};
    for (const std::string& folder : more) {
        bool seen = folder.empty();
        for (const std::string& earlier : folders)
            seen = seen || platform_same_place(earlier.empty() ? "." : earlier, folder);
        if (!seen) folders.push_back(folder);
    }
    return folders;
}

void write_three(const char* dir, const selection_values& values) {
    if (!values.game_kept) {
        cfg_write_path(dir, "rom.cfg", values.rom);
        cfg_write_path(dir, "disc.cfg", values.disc);
    }
    cfg_write_path(dir, "bios.cfg", values.bios);
}

}  // namespace

void exe_dir_override(const char* dir) {
    exe_dir_overridden = dir != nullptr;
    exe_dir_for_tests = dir ? dir : "";
}

int exe_dir(char* out, size_t size) {
    if (!out || size == 0) return 0;
    char path[1024];
    if (exe_dir_overridden) {
        if (exe_dir_for_tests.size() >= size) return 0;
        std::snprintf(out, size, "%s", exe_dir_for_tests.c_str());
        return 1;
    }
    if (!module_path(path, sizeof path)) return 0;
    char* cut = std::strrchr(path, '/');
    char* back = std::strrchr(path, '\\');
    if (back && (!cut || back > cut)) cut = back;
    if (!cut) return 0;
    *cut = 0;
    if (std::strlen(path) >= size) return 0;
    std::snprintf(out, size, "%s", path);
    return 1;
}

int cfg_read_path(const char* name, char* out, size_t size, bool* too_long) {
    if (!name || !name[0] || !out || size == 0) return 0;
    if (read_remembered(name, out, size, too_long)) return 1;
    char dir[1024];
    if (!exe_dir(dir, sizeof dir) || !dir[0] || stands_alone(name)) return 0;
    // The working folder is often the executable's: that file was just read.
    const std::string beside = std::string(dir) + "/" + name;
    return !platform_same_place(name, beside) && read_remembered(beside.c_str(), out, size, too_long) ? 1 : 0;
}

int launcher_cfg_find(const launcher_config* config, const char* hint, char* out, size_t size, bool* too_long) {
    if (too_long) *too_long = false;
    if (platform_regular_file_opens(hint)) return 0;
    const char* name = config && config->rom_cfg_name && config->rom_cfg_name[0] ? config->rom_cfg_name : "rom.cfg";
    if (cfg_read_path(name, out, size, too_long)) return 1;
    if (!text_equal_ignore_case(name, "rom.cfg") && cfg_read_path("rom.cfg", out, size, too_long)) return 1;
    if (!text_equal_ignore_case(name, "disc.cfg") && cfg_read_path("disc.cfg", out, size, too_long)) return 1;
    return 0;
}

void cfg_write_path(const char* dir, const char* name, const char* value) {
    if (!name || !name[0]) return;
    std::string path = name;
    if (dir && dir[0]) {
        char last = dir[std::strlen(dir) - 1];
        path = std::string(dir) + (last == '/' || last == '\\' ? "" : "/") + name;
    }
    if (path.size() > max_cfg_path) return;
    if (!value || !value[0]) {
        platform_remove_file(path);
        return;
    }
    remembered_path_write(path, value, !dir || !dir[0]);
}

void launcher_write_rom_cfg(const launcher_model* model) {
    if (!model || model->jobs_present || model->disc_count > 1) return;
    // PLAY at the start hands the game to the host, which remembers the
    // file it starts; written here as well, a failure would be told twice.
    if (model->action == model_action_play && !model->in_game) return;
    if (model->profile && model->profile->disc_system) return;
    // Only a file PLAY would start replaces the game remembered last.
    if (!launcher_file_playable(model) || !platform_regular_file_opens(model->file_path) ||
        !rom_cfg_holds(model->file_path))
        return;
    char absolute[1024];
    if (!platform_absolute_path(model->file_path, absolute, sizeof absolute)) return;
    const char* name = rom_cfg_name(model);
    char dir[1024];
    const bool plain = name[0] == '/' || !exe_dir(dir, sizeof dir);
    for (const std::string& folder : selection_folders({plain ? "" : dir}))
        cfg_write_path(folder.c_str(), name, absolute);
}

void launcher_cfg_write(const launcher_model* model) {
    if (!model) return;
    const char* rom = model->file_selected ? model->file_path : "";
    const char* bios = model->bios_feature && model->settings.bios_path[0] ? model->settings.bios_path : "";
    const int discs = launcher_disc_count(model);
    std::string disc = rom;
    if (discs >= 2 && launcher_disc_located(model) > 0) disc = joined_disc_paths(model);
    // A file that is no game at all, or a path rom.cfg cannot hold, does not
    // replace the game remembered last. Any other file is remembered,
    // verified or not: the setup wizard may confirm the file the game is
    // about to be generated from.
    const selection_values values = {rom, disc.c_str(), bios, launcher_file_refused(model) || !rom_cfg_holds(rom)};

    if (!model->no_cfg_files) {
        char dir[1024];
        const std::string exe_folder = exe_dir(dir, sizeof dir) ? dir : "";
        std::string program_folder;
        const char* program = model->built_program_path;
        const char* cut = std::strrchr(program, '/');
        const char* back = std::strrchr(program, '\\');
        if (back && (!cut || back > cut)) cut = back;
        if (program[0] && cut && size_t(cut - program) < max_program_dir) {
            program_folder.assign(program, size_t(cut - program));
            if (program_folder.empty()) program_folder = "/";
        }
        for (const std::string& folder : selection_folders({exe_folder, program_folder}))
            write_three(folder.c_str(), values);
    }

    if (discs >= 2 && model->disc_set_changed_fn) {
        const char* paths[launcher_max_discs];
        int count = discs < launcher_max_discs ? discs : launcher_max_discs;
        for (int i = 0; i < count; i++) paths[i] = launcher_disc_path(model, i);
        model->disc_set_changed_fn(model->selection_user_data, paths, count, bios);
    } else if (model->selection_changed_fn) {
        model->selection_changed_fn(model->selection_user_data, rom, bios);
    }
}
