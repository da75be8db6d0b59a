// This game's descriptor and runtime hook record, and the hooks behind them.
#include "src/gen/game_program.h"

#include "platform/host_lock.h"
#include "host/rom/launcher_records.h"
#include "runtime/apu/apu.h"
#include "runtime/system/frame_driver.h"
#include "runtime/recomp/program_module.h"
#include "runtime/system/snes_system.h"
#include "src/gen/compiled_entry_table.h"
#include "src/gen/program_identity.h"

uint32_t apu_warmup_done = 0;

void game_init_hook() { frame_driver_reset(); }

void game_run_frame() {
    if (apu_warmup_done == 0 && snes_sys != nullptr && snes_sys->apu != nullptr) {
        // The sound unit's state is read by the audio thread.
        host_audio_lock();
        apu_run_cycles_entry(snes_sys->apu, apu_warmup_cycles);
        host_audio_unlock();
        apu_warmup_done = 1;
    }
    frame_driver_run();
}

void game_draw_frame() { frame_driver_render_lines(); }

void game_reset_warmup_hook() {
    apu_warmup_done = 0;
    frame_driver_reset();
}

void game_launcher_config_hook(launcher_config* config) {
    if (config != nullptr) config->theme_key = "mossel";
}

const game_info mossel3_game_info = [] {
    game_info info{};
    info.name = "mosselbrightvale3";
    info.init = game_init_hook;
    info.run_frame = game_run_frame;
    info.draw_frame = game_draw_frame;
    info.state_prefix = "save";
    info.spare_hook = game_reset_warmup_hook;
    // Without this a console reset would leave the game where it was.
    info.after_reset = game_reset_warmup_hook;
    return info;
}();

game_descriptor mossel3_descriptor_make(const char* expected_sha256, const char* expected_crc32) {
    game_descriptor d{};
    d.display_name = "Mossel's Brightvale 3";
    d.window_title = "Mossel's Brightvale 3 (Recompiled)";
    d.region = "USA";
    d.default_rom = "mossel3.sfc";
    d.expected_sha256 = expected_sha256;
    d.expected_crc32 = expected_crc32;
    d.mods_id = "mosselbrightvale3-usa";
    d.version = "0.1.2";
    d.sram_path_text = "saves/save.srm";
    d.game_info = &mossel3_game_info;
    d.players = 2;
    d.aspect_option = 1;
    d.shader_option = 1;
    d.rewind_offered = 1;
    d.launcher_model_hook = game_launcher_config_hook;
    return d;
}

program_module mossel3_program_module_make(const char* expected_sha256) {
    // Without the supported dump's digest the source digest stays zero and
    // the runtime runs every routine in the interpreter.
    program_module m{};
    m.module_id = "main";
    m.module_label = "";
    m.entries = compiled_entry_table;
    m.entry_count = compiled_entry_count;
    m.guards = ram_guard_table;
    m.guard_count = ram_guard_count;
    m.rom_size = mossel3_rom_size;
    program_module_parse_sha256(expected_sha256, m.source_rom_sha256);
    m.program_digest = mossel3_program_digest;
    m.generation_digest = mossel3_generation_digest;
    return m;
}
