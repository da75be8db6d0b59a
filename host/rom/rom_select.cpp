/*
 * Chooses the ROM file before the start. rom_select hands rom_pick the first non-option argument;
 * failing that, rom_pick tries the path remembered in rom.cfg, then the file picker.
 * rom_select_verify checks each choice against the game's expected SHA-256 through
 * rom_verify_file. A refused choice from rom.cfg or the picker shows a warning and reopens the
 * picker, while one from the command line is reported and still taken. A chosen file is written
 * back to rom.cfg only when the launcher's verdict says it is playable.
 */
#include "host/rom/rom_select.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/app/exe_dir.h"
#include "host/app/message_box_text.h"
#include "host/rom/launcher_bridge.h"
#include "host/rom/path_too_long.h"
#include "host/rom/remembered_path.h"
#include "host/rom/rom_identity.h"
#include "launcher/core/play/launch_readiness.h"
#include "platform/desktop/file_picker.h"
#include "platform/files/absolute_path.h"
#include "platform/files/paths.h"
#include "platform/files/regular_file.h"

const char* const rom_default_help_text =
    "Headered (.smc) and headerless (.sfc) copies of the right dump both work; renaming a file "
    "does not change which dump it is.";

namespace {

// When set, this is the only rom.cfg read and written; empty means the usual places.
std::string romcfg_override;

// The box is as wide as its longest line: broken into lines, a long reason
// keeps it on the screen. The lines are of a measure any screen holds.
void sdl_warning_box(const char* caption, const char* text) {
    const std::string lines = message_box_lines(text, message_box_columns(0));
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, lines.c_str(), nullptr);
}

const rom_select_ui default_ui = {rom_file_dialog, sdl_warning_box};
// Shared by every selection; rom_select_set_ui with null restores the SDL picker and box.
rom_select_ui active_ui = default_ui;

bool empty(const char* text) { return !text || !text[0]; }

// Every caller here checks the length first, because a cut path would name another file.
void copy_cut(char* out, size_t size, const char* text) {
    if (!size) return;
    std::snprintf(out, size, "%s", text);
}

// The rom.cfg files in the order they are read, the launcher's order: the
// working folder's first (the launcher always writes it, and it is the only
// one written when the program's folder is read-only), then the one beside
// the program when that is another file.
std::vector<std::string> romcfg_paths() {
    if (!romcfg_override.empty()) return {romcfg_override};
    std::vector<std::string> paths = {"rom.cfg"};
    char beside[512];
    // platform_same_place keeps one file from being read or written twice when the working folder
    // is the program's folder.
    if (exe_dir_join("rom.cfg", beside, sizeof beside) && !platform_same_place(paths[0], beside))
        paths.push_back(beside);
    return paths;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool all_hex(const char* text, size_t length) {
    // The exact length is required, so a 63- or 65-digit text fails.
    if (!text || std::strlen(text) != length) return false;
    for (size_t i = 0; i < length; ++i)
        if (hex_digit(text[i]) < 0) return false;
    return true;
}

// Any status without its own caption, accepted included, falls to the default.
const char* caption_for(int status) {
    switch (status) {
    case rom_status_wrong_rom: return "Wrong ROM";
    case rom_status_not_recognised: return "ROM not recognized";
    case rom_status_archive: return "Archive, not a ROM";
    case rom_status_unreadable: return "ROM unreadable";
    default: return "ROM verified";
    }
}

// Gives rom_pick's void* data back its rom_select_info type.
int verify_with_info(const char* path, int from_command_line, void* data) {
    return rom_select_verify(path, from_command_line, static_cast<const rom_select_info*>(data));
}

void report(const char* caption, const char* path, const char* message) {
    std::fprintf(stderr, "[Launcher] %s: '%s'\n[Launcher] %s\n", caption, path, message);
}

// The box for a remembered or picked file that was refused; the dialog
// opens again after it.
int ask_again(const char* caption, const char* message) {
    // Large enough for rom_select_verify's 1536-byte message plus the added request.
    char text[1700];
    std::snprintf(text, sizeof text, "%s\n\nPlease select the correct ROM file.", message);
    active_ui.show_warning(caption, text);
    // 0 makes rom_pick empty the path and open the picker again.
    return 0;
}

// rom.cfg keeps only a file the launcher would let PLAY start.
void remember_if_playable(const char* path) {
    launcher_file_verdict verdict;
    launcher_judge_rom(path, &verdict);
    if (verdict.playable) romcfg_write(path);
}

}  // namespace

// A null ui restores the defaults; the structure is copied, so the caller's copy need not outlive
// the call.
void rom_select_set_ui(const rom_select_ui* ui) { active_ui = ui ? *ui : default_ui; }

void romcfg_set_path_override(const char* path) { romcfg_override = path ? path : ""; }

bool file_exists(const char* path) { return !empty(path) && platform_regular_file_opens(path); }

int rom_expected_hash_parse(const char* sha256_text, const char* crc32_text,
                            expected_rom_digests* out) {
    std::memset(out, 0, sizeof(*out));
    // out is zeroed first, so a rejected pair leaves valid at 0. Both texts must be hex of exact
    // length, in any case.
    if (!all_hex(sha256_text, 64) || !all_hex(crc32_text, 8)) return 0;
    for (int i = 0; i < 32; ++i)
        out->sha256[i] =
            static_cast<uint8_t>(hex_digit(sha256_text[i * 2]) << 4 | hex_digit(sha256_text[i * 2 + 1]));
    uint32_t crc = 0;
    // Each digit shifts in four bits: "1234ABCD" gives 0x1234ABCD.
    for (int i = 0; i < 8; ++i) crc = crc << 4 | static_cast<uint32_t>(hex_digit(crc32_text[i]));
    out->crc32 = crc;
    out->valid = 1;
    return 1;
}

rom_select_info rom_select_info_for(const game_descriptor* descriptor, const known_rom* catalog,
                                    int catalog_count) {
    rom_select_info info = {};
    info.rows = catalog;
    info.row_count = catalog ? catalog_count : 0;
    info.help_text = rom_default_help_text;
    if (!descriptor) return info;
    expected_rom_digests digests;
    if (rom_expected_hash_parse(descriptor->expected_sha256, descriptor->expected_crc32, &digests))
        info.expected_sha256 = descriptor->expected_sha256;
    info.display_name = descriptor->display_name;
    if (!empty(descriptor->rom_help_text)) info.help_text = descriptor->rom_help_text;
    return info;
}

int romcfg_read(char* buffer, size_t size) {
    if (!buffer || !size) return 0;
    for (const std::string& path : romcfg_paths())
        if (remembered_path_read(path.c_str(), buffer, size) == remembered_read::found) return 1;
    return 0;
}

int romcfg_write(const char* path) {
    if (empty(path) || !rom_cfg_holds(path)) return 0;
    const std::vector<std::string> places = romcfg_paths();
    int written = 0;
    for (size_t i = 0; i < places.size(); ++i)
        written |= remembered_path_write(places[i], path, i == 0) ? 1 : 0;
    return written;
}

int rom_file_dialog(char* buffer, size_t size) {
    if (!buffer || !size) return 0;
    buffer[0] = '\0';
    std::string chosen;
    if (!platform_pick_file("Select SNES ROM",
                            {{"SNES ROMs (*.sfc;*.smc)", {"*.sfc", "*.smc"}},
                             {"All Files (*.*)", {"*"}}},
                            &chosen))
        return 0;
    // A path of size or more characters leaves no room for its terminator, so it counts as no
    // choice.
    if (chosen.size() >= size) return 0;  // a path the buffer cannot hold is no choice
    copy_cut(buffer, size, chosen.c_str());
    return 1;
}

int rom_pick(int count, const char* const* list, char* out, size_t size, rom_verify_fn verify,
             void* data) {
    if (!out || !size) return 0;
    out[0] = '\0';
    const char* candidate = nullptr;
    // Index 0 is skipped. The first later entry that is non-empty and does not start with '-' is
    // the file; any after it are ignored.
    for (int i = 1; i < count && list; ++i) {
        if (!empty(list[i]) && list[i][0] != '-') {
            candidate = list[i];
            break;
        }
    }

    if (candidate) {
        // When the path cannot be made absolute, the text as given is used if it fits.
        if (!platform_absolute_path(candidate, out, size)) {
            // Cut, the path would name another file.
            if (std::strlen(candidate) >= size) {
                tell_path_too_long("game file", candidate, size - 1);
                return 0;
            }
            copy_cut(out, size, candidate);
        }
        // A command-line file is verified once; if it is refused, selection ends without opening
        // the picker.
        if (!verify(out, 1, data)) return 0;
    } else {
        // Whatever rom.cfg holds is tried first; an empty buffer sends the loop straight to the
        // picker.
        romcfg_read(out, size);
        for (;;) {
            // Only a cancelled picker ends the loop with failure. Each refused path is emptied, so
            // the next pass opens the picker.
            if (!out[0] && !active_ui.pick_file(out, size)) {
                std::fprintf(stderr, "[Launcher] No ROM selected - exiting.\n");
                out[0] = '\0';
                return 0;
            }
            if (verify(out, 0, data)) break;
            out[0] = '\0';
        }
    }

    // Both routes reach here only with an accepted path.
    remember_if_playable(out);
    std::fprintf(stdout, "[Launcher] ROM: %s\n", out);
    return 1;
}

int rom_select_verify(const char* path, int from_command_line, const rom_select_info* info) {
    static const rom_select_info none = {};
    if (!info) info = &none;
    const char* name = empty(info->display_name) ? "This game" : info->display_name;
    const char* help = empty(info->help_text) ? rom_default_help_text : info->help_text;
    if (!from_command_line) {
        // An archive is no ROM even where nothing is verified; the launcher
        // says why in its own words. The start-up refuses one named on the
        // command line before the selection.
        launcher_file_verdict verdict;
        // The launcher's verdict is used here only for archives; its other findings are left to
        // rom_verify_file below.
        launcher_judge_rom(path, &verdict);
        if (verdict.archive) {
            report(verdict.caption, path, verdict.reason);
            return ask_again(verdict.caption, verdict.reason);
        }
    }
    rom_check_result result;
    char message[1536];
    int status = rom_verify_file(path, info->rows, info->row_count, info->expected_sha256, name,
                                 help, &result, message, sizeof message);
    if (status == rom_status_accepted) return 1;

    const char* caption = caption_for(status);
    report(caption, path, message);
    // A command-line file is always taken after the report; the warning line is left out when
    // start_refuses_unverified is set.
    if (from_command_line) {
        if (!info->start_refuses_unverified)
            std::fprintf(stderr, "[Launcher] Warning: continuing anyway with an unverified ROM\n");
        return 1;
    }
    // A remembered file that no longer exists goes straight back to the dialog.
    if (status == rom_status_unreadable && !file_exists(path)) return 0;
    return ask_again(caption, message);
}

int rom_select(int count, const char* const* list, char* out, size_t size,
               const rom_select_info* info) {
    static const rom_select_info none = {};
    // const_cast only to fit rom_pick's void* data; verify_with_info casts it back to const.
    return rom_pick(count, list, out, size, verify_with_info,
                    const_cast<rom_select_info*>(info ? info : &none));
}
