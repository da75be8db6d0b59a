// Start-up pieces that need no window: the descriptor check, titles, the ROM
// catalog, the launcher decision, and this game's descriptor and hooks.
#include <gtest/gtest.h>

#include <cstring>

#include "host/app/command_line.h"
#include "host/app/desktop_main.h"
#include "host/rom/launcher_records.h"
#include "platform/env.h"
#include "runtime/system/frame_driver.h"
#include "src/gen/compiled_entry_table.h"
#include "src/gen/game_program.h"

namespace {

// Zero-initialises the descriptor and sets only the two fields the refusal test removes one at a
// time. Every other pointer stays null, which the title and catalog tests read as "not given".
game_descriptor minimal_descriptor() {
    game_descriptor d{};
    d.display_name = "Test Game";
    d.game_info = &mossel3_game_info;
    return d;
}

}  // namespace

// argv holds only the program name (argc 1). Each descriptor, the null one included, must make the
// entry point return 2.
TEST(DesktopStartup, descriptor_without_name_or_hooks_is_refused_with_two) {
    game_descriptor no_info = minimal_descriptor();
    no_info.game_info = nullptr;
    game_descriptor no_name = minimal_descriptor();
    no_name.display_name = nullptr;
    char program[] = "mossel3";
    char* argv[] = {program, nullptr};
    EXPECT_EQ(ostrel_desktop_main(nullptr, 1, argv), 2);
    EXPECT_EQ(ostrel_desktop_main(&no_info, 1, argv), 2);
    EXPECT_EQ(ostrel_desktop_main(&no_name, 1, argv), 2);
    const game_descriptor ok = minimal_descriptor();
    // The valid descriptor is checked with desktop_descriptor_valid alone rather than
    // ostrel_desktop_main.
    EXPECT_EQ(desktop_descriptor_valid(&ok), 1);
}

TEST(DesktopStartup, titles_fall_back_to_the_display_name) {
    game_descriptor d = minimal_descriptor();
    char window[128];
    char launcher[160];
    desktop_titles(&d, window, sizeof window, launcher, sizeof launcher);
    EXPECT_STREQ(window, "Test Game (Recompiled)");
    EXPECT_STREQ(launcher, "Test Game \xE2\x80\x94 Launcher");
    d.window_title = "Own";
    d.launcher_title = "Mine";
    desktop_titles(&d, window, sizeof window, launcher, sizeof launcher);
    EXPECT_STREQ(window, "Own");
    EXPECT_STREQ(launcher, "Mine");
}

// The expected SHA-256 is not in known_roms, which is null here. That makes one catalog row,
// labelled "display name (region)", carrying the expected CRC and no SHA-1.
TEST(DesktopStartup, catalog_gets_one_row_for_an_unlisted_supported_dump) {
    const char* digest = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    game_descriptor d = minimal_descriptor();
    d.region = "USA";
    d.expected_sha256 = digest;
    d.expected_crc32 = "0badf00d";
    char label[160];
    int count = 0;
    // The returned array is freed by the caller with delete[] after each call.
    known_rom* rows = desktop_rom_catalog(&d, &count, label, sizeof label);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(rows[0].label, "Test Game (USA)");
    EXPECT_STREQ(rows[0].crc32_hex, "0badf00d");
    EXPECT_EQ(rows[0].sha1_hex, nullptr);
    delete[] rows;

    const known_rom listed[] = {{"Listed", "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF",
                                 nullptr, nullptr, nullptr}};
    d.known_roms = listed;
    d.known_rom_count = 1;
    // The listed entry's digest is the expected one in upper case. The count staying at 1 shows
    // the match ignores case, and the listed row replaces the extra one.
    rows = desktop_rom_catalog(&d, &count, label, sizeof label);
    EXPECT_EQ(count, 1) << "a listed digest in any case gets no extra row";
    delete[] rows;

    d.known_roms = nullptr;
    d.expected_sha256 = "";
    rows = desktop_rom_catalog(&d, &count, label, sizeof label);
    EXPECT_EQ(count, 0);
    delete[] rows;
}

// SDL_VIDEODRIVER is saved and set to x11, so the dummy-driver rule at the end cannot suppress the
// launcher in the earlier checks. It is restored on the last line, and an empty or unset original
// is restored as unset.
TEST(DesktopStartup, launcher_is_suppressed_by_each_switch) {
    const char* driver = platform_getenv("SDL_VIDEODRIVER");
    const std::string kept = driver != nullptr ? driver : "";
    platform_setenv("SDL_VIDEODRIVER", "x11");
    // OSTREL_NO_LAUNCHER is cleared first, so only the option fields decide the first checks.
    platform_setenv("OSTREL_NO_LAUNCHER", nullptr);
    cli_options o{};
    EXPECT_EQ(desktop_launcher_suppressed(o), 0);
    cli_options paused{};
    paused.paused = 1;
    cli_options scripted{};
    scripted.script = "s.txt";
    cli_options no_launcher{};
    no_launcher.no_launcher = 1;
    EXPECT_EQ(desktop_launcher_suppressed(paused), 1);
    EXPECT_EQ(desktop_launcher_suppressed(scripted), 1);
    EXPECT_EQ(desktop_launcher_suppressed(no_launcher), 1);
    platform_setenv("OSTREL_NO_LAUNCHER", "");
    EXPECT_EQ(desktop_launcher_suppressed(o), 0) << "an empty switch counts as unset";
    platform_setenv("OSTREL_NO_LAUNCHER", "1");
    EXPECT_EQ(desktop_launcher_suppressed(o), 1);
    platform_setenv("OSTREL_NO_LAUNCHER", nullptr);
    // Under the dummy driver even an explicit launcher request is suppressed.
    platform_setenv("SDL_VIDEODRIVER", "dummy");
    cli_options forced{};
    forced.launcher = 1;
    EXPECT_EQ(desktop_launcher_suppressed(forced), 1) << "a dummy display never opens the launcher";
    platform_setenv("SDL_VIDEODRIVER", kept.empty() ? nullptr : kept.c_str());
}

TEST(DesktopStartup, this_game_descriptor_and_hook_record) {
    const game_descriptor d = mossel3_descriptor_make("", "");
    EXPECT_STREQ(d.display_name, "Mossel's Brightvale 3");
    EXPECT_STREQ(d.window_title, "Mossel's Brightvale 3 (Recompiled)");
    EXPECT_EQ(d.players, 2);
    EXPECT_EQ(d.rewind_offered, 1);
    EXPECT_EQ(d.ingame_launcher, 0);
    EXPECT_EQ(d.game_info, &mossel3_game_info);
    EXPECT_STREQ(mossel3_game_info.state_prefix, "save");
    // A console reset re-arms the warm-up and restarts at the reset vector.
    EXPECT_EQ(mossel3_game_info.after_reset, game_reset_warmup_hook);
}

// Both globals are set first, so the checks show the hook clears them. They stay cleared after
// this test.
TEST(DesktopStartup, reset_hook_rearms_the_warmup_and_the_reset_vector) {
    apu_warmup_done = 1;
    frame_started = 1;
    game_reset_warmup_hook();
    EXPECT_EQ(apu_warmup_done, 0u);
    EXPECT_EQ(frame_started, 0);
}

TEST(DesktopStartup, launcher_theme_hook_sets_the_key_and_ignores_null) {
    // A null config must be ignored; the call below then shows the hook overwrites an existing
    // theme key.
    game_launcher_config_hook(nullptr);
    launcher_config config{};
    config.theme_key = "other";
    game_launcher_config_hook(&config);
    EXPECT_STREQ(config.theme_key, "mossel");
}

TEST(DesktopStartup, program_module_carries_the_supported_digest) {
    const program_module none = mossel3_program_module_make("");
    EXPECT_STREQ(none.module_id, "main");
    EXPECT_EQ(none.entries, compiled_entry_table);
    EXPECT_EQ(none.entry_count, 243u);
    EXPECT_EQ(none.guards, ram_guard_table);
    EXPECT_EQ(none.guard_count, 1u);
    EXPECT_EQ(none.rom_size, 0x400000u);
    EXPECT_STREQ(none.module_label, "");
    for (uint8_t b : none.source_rom_sha256) EXPECT_EQ(b, 0);
    const program_module some =
        mossel3_program_module_make("ff112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    // The first hex pair "ff" becomes byte 0 of source_rom_sha256, so the digest text is read into
    // bytes in order.
    EXPECT_EQ(some.source_rom_sha256[0], 0xFF);
}
