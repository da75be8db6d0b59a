/*
 * Fills the launcher's two fixed-layout records from the bound game descriptor and g_config, then
 * copies the player's choices back into g_config. launcher_bridge_bind must run first, because
 * descriptor(), describe_identity and known_dump_matches read what it stores. launcher_describe
 * zeroes both records and fills them. It points the config at static storage here (region_text,
 * digests, dump_rows), which the next describe reuses or frees. launcher_settings_apply reads the
 * settings back and compares input sources with described_sources, so it relies on the describe
 * that came before it. Battery callbacks and launcher_judge_rom rebuild a file's identity when
 * asked, and console profiles write flags into the config by byte offset.
 */
#include "host/rom/launcher_bridge.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "host/config/config_owner.h"
#include "host/config/config_read.h"
#include "host/config/config_write.h"
#include "host/mode7_hd/hd_mode7_feature.h"
#include "host/input/host_commands.h"
#include "host/config/host_config.h"
#include "host/input/pad_source_ids.h"
#include "host/video/renderer_choice.h"
#include "host/rom/rom_identity.h"
#include "host/rom/rom_load.h"
#include "host/rom/rom_select.h"
#include "launcher/core/codegen_setup.h"
#include "launcher/core/play/launch_readiness.h"
#include "mods/game/mod_runtime.h"
#include "persist/battery_file_choice.h"
#include "persist/battery_file_actions.h"
#include "persist/states/state_slot.h"
#include "runtime/cart/cart_load.h"
#include "runtime/system/hash.h"

namespace {

// Null until launcher_bridge_bind; descriptor() then hands out an all-zero record, so every reader
// sees empty fields instead of dereferencing null.
const game_descriptor* bound_descriptor = nullptr;
// Borrowed from the caller of launcher_bridge_bind, which must keep it alive; bound_catalog_count
// is forced to 0 when it is null, so the loops and the row vector sized by the count stay empty.
const known_rom* bound_catalog = nullptr;
int bound_catalog_count = 0;
// Cleared and refilled by each bind, cut to 159 bytes by snprintf, and handed to
// codegen_setup_default on every describe outside the game.
char launcher_title[160];

// What the config record points at must outlive the launcher run.
char region_text[64];
// The config's expected_sha256 points into this object, so it is static to stay valid after
// launcher_describe returns; each describe overwrites it.
expected_rom_digests digests;
// Heap rows the config's known_dumps points at; build_known_dumps frees them on the next describe,
// so only the newest config's rows remain valid.
known_dump* dump_rows = nullptr;
// The input sources the launcher was given: a source the player left as it
// was keeps its EnableGamepad, so a pad plugged in later still finds a slot.
int32_t described_sources[host_max_players];

// Three entries, matching the count 3 set in describe_aspect and the 0..2 range that
// describe_settings and launcher_settings_apply hold the aspect index to.
const char* const builtin_aspect_choices[] = {"4:3 (CRT)", "8:7 (Square pixels)",
                                              "1:1 (Square frame)"};
const char* const builtin_aspect_help =
    "4:3 recreates a traditional TV. 8:7 uses square pixels. 1:1 presents the native picture in "
    "a square. Also controls pixel proportions in adaptive widescreen.";

// Returns the bound descriptor, or a function-local zeroed record when none is bound, so callers
// never test for null.
const game_descriptor& descriptor() {
    static const game_descriptor none = {};
    return bound_descriptor ? *bound_descriptor : none;
}

// Null and "" both count as empty.
bool empty(const char* text) { return !text || !text[0]; }

int32_t clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : value > high ? high : value;
}

// Lowers only A through F by adding 32, the ASCII distance from 'A' to 'a'; every other character,
// including G to Z, comes back unchanged.
char lower_hex_letter(char c) { return (c >= 'A' && c <= 'F') ? static_cast<char>(c + 32) : c; }

// Hex letters A-F compare without case, every other character exactly.
bool hex_text_equal(const char* a, const char* b) {
    // A null or empty digest on either side never matches, so two missing digests are not taken as
    // equal.
    if (empty(a) || empty(b)) return false;
    for (; *a && *b; ++a, ++b)
        if (lower_hex_letter(*a) != lower_hex_letter(*b)) return false;
    // Equal only when both texts end together: "abc" against "ab" stops with 'c' left over and
    // returns false.
    return *a == *b;
}

// A null shader becomes an empty path; a longer one is cut to 511 bytes plus the terminator.
void copy_shader(char (&field)[512]) {
    std::snprintf(field, sizeof field, "%s", g_config.shader ? g_config.shader : "");
}

// The catalog as the launcher's rows, in storage of bound_catalog_count
// rows (null: no rows).
void fill_known_dumps(launcher_config* config, known_dump* rows) {
    // Cleared first, so every early return leaves the config with no rows rather than stale ones.
    config->known_dumps = nullptr;
    config->known_dump_count = 0;
    // rows is null when the calloc in build_known_dumps failed or was skipped; otherwise the
    // caller's storage must hold bound_catalog_count rows.
    if (!rows || !bound_catalog || bound_catalog_count < 1) return;
    for (int i = 0; i < bound_catalog_count; ++i) {
        const known_rom& row = bound_catalog[i];
        // The text pointers are the catalog's own, not copies; accepted is decided per row against
        // the bound descriptor by known_dump_matches.
        rows[i] = {row.label, row.sha256_hex, row.sha1_hex, row.crc32_hex, known_dump_matches(&row),
                   row.note};
    }
    config->known_dumps = rows;
    config->known_dump_count = bound_catalog_count;
}

void build_known_dumps(launcher_config* config) {
    // Frees the rows of the previous describe (freeing null does nothing), so the old config's
    // known_dumps must no longer be read.
    std::free(dump_rows);
    dump_rows = nullptr;
    // calloc zero-fills the rows; on failure dump_rows stays null and fill_known_dumps publishes
    // none.
    if (bound_catalog && bound_catalog_count >= 1)
        dump_rows = static_cast<known_dump*>(
            std::calloc(static_cast<size_t>(bound_catalog_count), sizeof(known_dump)));
    fill_known_dumps(config, dump_rows);
}

// What the launcher judges a game file by: the console, the title, the
// expected digests and the known dumps. The digests and the rows the
// config points at are the caller's.
void describe_identity(launcher_config* config, expected_rom_digests* expected) {
    const game_descriptor& d = descriptor();
    // The SNES profile also sets offset 56 (shared_deadzone) to 1. launcher_describe runs this
    // before it assigns shared_deadzone, so the descriptor's value wins there.
    system_profile_apply("snes", config);
    config->title = d.display_name;
    if (!empty(d.region)) {
        // A region "USA" becomes "(USA)"; the text lives in one static buffer shared by every
        // describe and every judgement, cut to 63 bytes.
        std::snprintf(region_text, sizeof region_text, "(%s)", d.region);
        config->region_label = region_text;
    }
    rom_expected_hash_parse(d.expected_sha256, d.expected_crc32, expected);
    config->expected_crc32 = expected->crc32;
    config->has_expected_crc32 = expected->valid;
    // The SHA-256 pointer and its count of 1 are given only when the parse set valid; otherwise
    // the count is 0 and the pointer null. The pointer refers into *expected, which must outlive
    // the config.
    config->expected_sha256 = expected->valid ? expected->sha256 : nullptr;
    config->expected_sha256_count = expected->valid ? 1 : 0;
    config->expected_sha1 = d.alias_sha1;
    // A null alias list gives a count of 0, whatever alias_sha1_count says.
    config->expected_sha1_count = d.alias_sha1 ? d.alias_sha1_count : 0;
    // Falls back to rom_default_help_text when the descriptor has none.
    config->dump_note = empty(d.rom_help_text) ? rom_default_help_text : d.rom_help_text;
    // For files the launcher cannot identify; launcher_header_describe ignores the null user data.
    config->identify_fn = launcher_header_describe;
    config->identify_user_data = nullptr;
}

void describe_aspect(launcher_config* config) {
    const game_descriptor& d = descriptor();
    // The descriptor's own list takes precedence over the built-in one. With neither a list nor
    // aspect_option, the aspect fields keep the zeros from the caller's memset.
    if (d.aspect_choices && d.aspect_choice_count > 0) {
        config->aspect_names = d.aspect_choices;
        config->aspect_count = d.aspect_choice_count;
        config->aspect_label = empty(d.aspect_title) ? "Aspect ratio" : d.aspect_title;
        config->aspect_hint = d.aspect_help;
    } else if (d.aspect_option) {
        config->aspect_names = builtin_aspect_choices;
        config->aspect_count = 3;
        config->aspect_label = "Display aspect";
        config->aspect_hint = builtin_aspect_help;
        // Set only in this branch, so the DisplayAspect gate opens only with the built-in choices.
        config->display_aspect_feature = 1;
    }
}

// What the battery file of a game file is decided by, as the machine will
// have it once the file is loaded: its image's digest and its battery RAM
// size. False with the reason when the file cannot be a cartridge, and for
// a file the launcher refuses to start (an archive, or one it cannot read
// as a game image), even when its bytes would plan as a cartridge: such a
// file never runs, so it has no battery file to show or write.
bool battery_identity_of(const char* rom_path, uint8_t digest[32], uint32_t* battery_ram_size,
                         std::string* reason) {
    launcher_file_verdict verdict;
    // Each call builds a fresh verdict through launcher_judge_rom, so the battery row refuses
    // exactly the files the launcher would refuse to start.
    launcher_judge_rom(rom_path, &verdict);
    if (verdict.archive || verdict.unreadable) {
        *reason = verdict.caption;
        return false;
    }
    std::vector<uint8_t> image;
    // rom_load_file writes its own reason on failure.
    if (!rom_load_file(rom_path, &image, reason)) return false;
    cart_image_plan plan;
    // A plan with a negative type is refused as well; both cases share one reason.
    if (!cart_plan_image(image.data(), int32_t(image.size()), &plan) || plan.type < 0) {
        *reason = "the console cannot start this image";
        return false;
    }
    // Only the body_length bytes from body_offset are hashed, so bytes in front of the body do not
    // change which battery file is chosen.
    sha256(image.data() + plan.body_offset, uint64_t(plan.body_length), digest);
    *battery_ram_size = plan.sram_size;
    return true;
}

// Returns 0 without writing when out is null or size is below 1. Otherwise it copies with
// truncation and returns 1, even if the text was cut.
int text_out(const std::string& text, char* out, int size) {
    if (!out || size < 1) return 0;
    std::snprintf(out, size_t(size), "%s", text.c_str());
    return 1;
}

int battery_file_of(const char* rom_path, char* path, int path_size) {
    uint8_t digest[32];
    uint32_t battery_ram_size = 0;
    std::string reason;
    // A file with zero battery RAM answers 0, just as an unreadable one does; the reason is
    // dropped here.
    if (!battery_identity_of(rom_path, digest, &battery_ram_size, &reason) || battery_ram_size == 0) return 0;
    // The path comes from choose_battery_file, keyed by saves_dir, the body digest and the battery
    // RAM size.
    return text_out(choose_battery_file(saves_dir, digest, battery_ram_size).path, path, path_size);
}

int action_code(battery_action_outcome outcome) {
    switch (outcome) {
        case battery_action_outcome::done: return battery_action_done;
        case battery_action_outcome::refused: return battery_action_refused;
        case battery_action_outcome::changed: return battery_action_changed;
        // failed leaves the switch, and so does any value outside the enum; both end at
        // battery_action_failed.
        case battery_action_outcome::failed: break;
    }
    return battery_action_failed;
}

// Runs an action on the battery file of the game file, when it has one.
template <typename Action>
int battery_action(const char* rom_path, const char* shown_path, char* told, int told_size, Action action) {
    uint8_t digest[32];
    uint32_t battery_ram_size = 0;
    std::string reason;
    const bool known = battery_identity_of(rom_path, digest, &battery_ram_size, &reason);
    if (!known || battery_ram_size == 0) {
        // When the image is known but has no battery RAM, the reason is replaced, so the player
        // reads "This game file has no save file (it has no battery RAM)."
        if (known) reason = "it has no battery RAM";
        text_out("This game file has no save file (" + reason + ").", told, told_size);
        std::fprintf(stderr, "[saves] %s has no battery file (%s); nothing was done\n", rom_path, reason.c_str());
        return battery_action_refused;
    }
    // The target holds the address of the local digest, which is valid only for the action call
    // below; a null shown_path becomes "".
    const battery_action_target target = {saves_dir, digest, battery_ram_size, shown_path ? shown_path : ""};
    const battery_action_result result = action(target);
    text_out(result.told, told, told_size);
    return action_code(result.outcome);
}

int battery_import(const char* rom_path, const char* shown_path, const char* source_path, char* told,
                   int told_size) {
    return battery_action(rom_path, shown_path, told, told_size, [&](const battery_action_target& target) {
        // Only import creates the save directory first; clear runs without it.
        saves_dir_ensure();
        // A null source path is passed on as "".
        return battery_file_import(target, source_path ? source_path : "");
    });
}

int battery_clear(const char* rom_path, const char* shown_path, char* told, int told_size) {
    // battery_file_clear is used directly as the Action, so it takes a battery_action_target and
    // returns a battery_action_result.
    return battery_action(rom_path, shown_path, told, told_size, battery_file_clear);
}

// In the field order of battery_file_ops: file_of, import, clear.
const battery_file_ops battery_files = {battery_file_of, battery_import, battery_clear};

void describe_settings(launcher_settings* s) {
    const game_descriptor& d = descriptor();
    // Zeroes the whole record first, so every field not set below (msu1_dir, the paths, the other
    // consoles' settings) reaches the launcher as 0 or empty.
    std::memset(s, 0, sizeof *s);
    s->output_method = g_config.output_method;
    // An unset window scale of 0 is shown as 2.
    s->window_scale = g_config.window_scale ? g_config.window_scale : 2;
    s->fullscreen = g_config.fullscreen;
    s->ignore_aspect_ratio = g_config.ignore_aspect_ratio;
    s->linear_filter = g_config.linear_filtering;
    s->audio_enabled = g_config.enable_audio;
    s->sample_rate = g_config.audio_freq;
    s->volume = static_cast<int32_t>(g_config.volume);
    for (int p = 0; p < host_max_players; ++p) {
        // An explicit source from config.ini is shown as it is. Otherwise EnableGamepad gives 2
        // (gamepad); without it, player 0 gets 1 (keyboard) and every other player 0 (none).
        if (config_source_explicit(p)) s->input_source[p] = g_config.source[p];
        else if (g_config.enable_gamepad[p]) s->input_source[p] = 2;
        else s->input_source[p] = p == 0 ? 1 : 0;
        // Remembered so launcher_settings_apply can tell a source the player left alone from one
        // the player picked.
        described_sources[p] = s->input_source[p];
    }
    // Rounds to the nearest percent, with 32767 as 100: 8000 gives (800000 + 16383) / 32767 = 24.
    // Applying 24 back gives 7864, so a round trip can move the stored value.
    int64_t percent = (static_cast<int64_t>(g_config.gamepad_deadzone) * 100 + 16383) / 32767;
    for (int32_t& entry : s->deadzone) entry = static_cast<int32_t>(percent);
    s->skip_launcher = g_config.skip_launcher;
    s->msu1_enabled = 0;
    // Values above 2 are shown as the first choice.
    s->aspect_index = g_config.display_aspect > 2 ? 0 : g_config.display_aspect;
    s->renderer_index = renderer_config_index();
    // Without rewind_offered, the rewind fields stay 0 from the memset.
    if (d.rewind_offered) {
        s->rewind_depth = g_config.rewind_depth;
        s->rewind_interval = g_config.rewind_interval;
    }
    copy_shader(s->shader_path);
    // Config 1 maps to 1 (on), 0 to 2 (off) and any other value to 3 (adaptive).
    // launcher_settings_apply maps back, with 3 returning as 2.
    s->vsync_mode = g_config.vsync == 1 ? 1 : g_config.vsync == 0 ? 2 : 3;
    if (d.rewind_offered) s->rewind_enabled = g_config.rewind_enabled;
    s->frame_blend = g_config.frame_blend;
    s->run_ahead = g_config.run_ahead;
}

}  // namespace

void launcher_bridge_bind(const game_descriptor* descriptor, const known_rom* catalog,
                          int catalog_count) {
    bound_descriptor = descriptor;
    bound_catalog = catalog;
    // A null catalog forces the count to 0, whatever was passed.
    bound_catalog_count = catalog ? catalog_count : 0;
    // Cleared first, so a rebind with neither title leaves no earlier game's title behind.
    launcher_title[0] = '\0';
    if (!descriptor) return;
    // The descriptor's launcher_title wins; otherwise the display name gets " — Launcher"
    // appended; with neither, the title stays empty.
    if (!empty(descriptor->launcher_title))
        std::snprintf(launcher_title, sizeof launcher_title, "%s", descriptor->launcher_title);
    else if (descriptor->display_name)
        std::snprintf(launcher_title, sizeof launcher_title, "%s — Launcher",
                      descriptor->display_name);
}

int known_dump_matches(const known_rom* row) {
    if (!row) return 0;
    const game_descriptor& d = descriptor();
    // A full 64-character SHA-256 decides alone: the alias SHA-1 list is not consulted, even when
    // the row has no SHA-256.
    if (d.expected_sha256 && std::strlen(d.expected_sha256) == 64)
        return hex_text_equal(row->sha256_hex, d.expected_sha256) ? 1 : 0;
    // Without such a digest, any alias SHA-1 equal to the row's SHA-1 accepts the row.
    for (int i = 0; d.alias_sha1 && i < d.alias_sha1_count; ++i)
        if (hex_text_equal(row->sha1_hex, d.alias_sha1[i])) return 1;
    return 0;
}

// user is ignored.
int launcher_header_describe(void*, const uint8_t* image, size_t length, char* buffer,
                             size_t size) {
    return rom_header_describe(image, length, buffer, size);
}

void launcher_describe(launcher_settings* settings, launcher_config* config,
                       const char* config_path, int in_game) {
    const game_descriptor& d = descriptor();
    // The settings are filled first; the shader path is copied again below only when the
    // descriptor offers the shader option.
    describe_settings(settings);

    // The config is zeroed before describe_identity, so the SNES profile flags and every later
    // assignment land on a clean record.
    std::memset(config, 0, sizeof *config);
    describe_identity(config, &digests);
    // Frees the rows of the previous describe; a config from an earlier call loses its known_dumps
    // here.
    build_known_dumps(config);
    config->shared_deadzone = d.launcher_u32_a;
    // A descriptor player count below 1 is shown as 1.
    config->player_count = d.players < 1 ? 1 : d.players;
    config->msu1_feature = d.launcher_u32_b;
    // In game, the launcher gets neither save_path nor battery_files.
    config->save_path = in_game ? nullptr : d.sram_path_text;
    // The save row follows the selected game file to its own battery file.
    config->battery_files = in_game ? nullptr : &battery_files;
    config->frame_blend_feature = 1;
    describe_aspect(config);

    if (d.shader_option) {
        copy_shader(settings->shader_path);
        config->shader_feature = d.shader_option;
    }

    config->run_ahead_feature = 1;
    config->vsync_feature = 1;
    config->rewind_feature = d.rewind_offered;
    config->renderer_feature = 1;
    // renderer_list_init runs before the names and the count are read.
    renderer_list_init();
    config->renderer_names = renderer_list_names();
    config->renderer_count = renderer_list_count();
    // The launcher keeps its window size beside this file, so it is always named.
    config->config_ini_path = config_path ? config_path : "config.ini";
    config->config_ini_not_kept = config_settings_kept() ? 0 : 1;

    // The mods page source falls through three choices: the descriptor's factory, then the
    // runtime's launcher provider, then the provider that reports the mod manager as unavailable.
    const mod_provider* real = d.mod_provider_factory ? d.mod_provider_factory() : nullptr;
    if (!real) real = snes_mod_runtime_launcher_provider_c();
    // Without a mod manager the mods page still says why.
    if (!real) real = snes_mod_runtime_unavailable_provider_c();
    // The launcher gets the wrapped copy, which stays valid until the next wrap, that is, the next
    // describe.
    config->mods = hd_mode7_wrap_provider(real);

    config->in_game = in_game;
    config->ingame_launcher_hotkey = d.ingame_launcher;
    // Code generation defaults are set up only outside the game.
    if (!in_game) codegen_setup_default(config, launcher_title, d.expected_sha256, d.expected_crc32);
    // The descriptor's hook runs last, so it can override any field set above.
    if (d.launcher_model_hook) d.launcher_model_hook(config);
}

void launcher_judge_rom(const char* path, launcher_file_verdict* verdict) {
    // A fresh, value-initialised config with local digests and rows keeps this judgement from
    // touching the static digests and dump_rows that a live config from launcher_describe points
    // at.
    auto config = std::make_unique<launcher_config>();
    expected_rom_digests expected;
    // Sized to the catalog; with no catalog the vector is empty and fill_known_dumps publishes no
    // rows.
    std::vector<known_dump> rows(static_cast<size_t>(bound_catalog_count));
    describe_identity(config.get(), &expected);
    fill_known_dumps(config.get(), rows.data());
    launcher_judge_file(config.get(), path, verdict);
}

void launcher_settings_apply(const launcher_settings* s, const char* config_path) {
    const game_descriptor& d = descriptor();
    g_config.output_method = static_cast<uint8_t>(s->output_method);
    g_config.window_scale = static_cast<uint8_t>(s->window_scale);
    g_config.fullscreen = static_cast<uint8_t>(s->fullscreen);
    g_config.ignore_aspect_ratio = s->ignore_aspect_ratio != 0;
    g_config.linear_filtering = s->linear_filter != 0;
    g_config.enable_audio = s->audio_enabled != 0;
    g_config.audio_freq = static_cast<uint16_t>(s->sample_rate);
    // Clamped to 0..100 before apply_volume reads it.
    g_config.volume = static_cast<uint32_t>(clamp(s->volume, 0, 100));
    apply_volume();
    int players = config_player_count();
    for (int p = 0; p < host_max_players; ++p) {
        // Players 0 and 1 are always applied; players from 2 up only while below
        // config_player_count.
        if (p >= 2 && p >= players) continue;
        int32_t source = s->input_source[p];
        if (source < 0 || source > 2) continue;  // not a source config.ini could hold
        g_config.source[p] = source;
        // Choosing the gamepad turns EnableGamepad on. Any other choice turns it off only when it
        // differs from what was described. So a player shown as keyboard, with EnableGamepad still
        // set, keeps it set when left as keyboard.
        if (source == 2 || source != described_sources[p]) g_config.enable_gamepad[p] = source == 2;
        // config.ini holds this source from now on, and the next describe shows it.
        config_source_mark_given(p);
    }
    // Percent of the full stick range; the launcher's value is kept in range so
    // the conversion cannot overflow.
    int64_t percent = clamp(s->deadzone[0], 0, 100);
    // The inverse of describe_settings' conversion: 24 percent gives (24 * 32767 + 50) / 100 =
    // 7864.
    g_config.gamepad_deadzone = static_cast<int32_t>((percent * 32767 + 50) / 100);
    g_config.skip_launcher = s->skip_launcher != 0;
    if (d.aspect_option)
        g_config.display_aspect =
            static_cast<uint8_t>(s->aspect_index < 0 || s->aspect_index > 2 ? 0 : s->aspect_index);
    if (d.rewind_offered) {
        // A depth or interval of 0 or below leaves the current value in place.
        if (s->rewind_depth > 0) g_config.rewind_depth = s->rewind_depth;
        if (s->rewind_interval > 0) g_config.rewind_interval = s->rewind_interval;
    }
    if (d.shader_option) {
        char shader[512];
        // Copies 511 bytes and adds a terminator, so an unterminated launcher buffer is still read
        // as a string; an empty path clears the shader with null.
        std::memcpy(shader, s->shader_path, 511);
        shader[511] = '\0';
        config_set_shader(shader[0] ? shader : nullptr);
    }
    // Launcher 2 (off) becomes 0, 3 (adaptive) becomes 2, and any other value becomes 1 (on).
    g_config.vsync = s->vsync_mode == 2 ? 0 : s->vsync_mode == 3 ? 2 : 1;
    if (d.rewind_offered) g_config.rewind_enabled = s->rewind_enabled != 0;
    g_config.frame_blend = s->frame_blend != 0;
    g_config.run_ahead = s->run_ahead;
    for (int p = 0; p < host_max_players; ++p)
        pad_source_ids[p] = g_config.source[p] == 2 ? s->pad_index_plus1[p] : 0;
    renderer_request_apply(s->renderer_index);

    if (!config_settings_kept())
        std::fprintf(stderr, "[Launcher] The settings hold for this run only: %s is another program's and is "
                             "left as it is.\n", config_not_kept_path());
    // The settings are written before the key and pad bindings are reloaded from the same path.
    WriteConfigFile(config_path);
    key_bindings_load(config_path);
    pad_bindings_load(config_path);
}

// Console profiles.

namespace {

// A case-insensitive exact match against each alias: "SFC" matches the SNES list, "snes9x" matches
// none, and a null id matches nothing.
template <size_t N>
bool id_is(const char* id, const char* const (&names)[N]) {
    if (!id) return false;
    for (const char* name : names)
        if (strcasecmp(id, name) == 0) return true;
    return false;
}

// One i32 that system_profile_apply writes at a byte offset of launcher_config.
struct profile_flag {
    uint16_t offset;
    int32_t value;
};

struct console_profile {
    int (*matches)(const char* id);
    const char* console_name;
    const char* theme_key;
    const char* media_word;
    // The PlayStation row fills all 17 entries, so its loop ends at the array's end; shorter rows
    // are zero-filled after their last flag.
    profile_flag flags[17];  // ends at the first offset 0 (the title, never a flag)
};

int console_id_is_gba(const char* id) { return id_is(id, {"gba", "gameboyadvance"}); }
int console_id_is_n64(const char* id) { return id_is(id, {"n64", "nintendo64"}); }
int console_id_is_sms(const char* id) { return id_is(id, {"smsgg", "sms", "gg"}); }
int console_id_is_vb(const char* id) { return id_is(id, {"vb", "virtualboy"}); }

// Placed at offset 752 (shortcut_names) by the DS profile, matching the count 2 that the profile
// writes at 760.
const char* const nds_binding_names[] = {"Virtual Stylus", "Virtual Stylus Tap"};
const char* const nds_file_patterns[] = {"*.nds", "*.srl"};

// The two constant records of the Nintendo DS profile; their meaning is the
// launcher's.
struct launcher_text_list {
    const char* const* items;
    int32_t count;
};
// An empty list, placed at offset 784.
const launcher_text_list nds_first_record = {nullptr, 0};
// The two DS file patterns, placed at offset 792.
const launcher_text_list nds_file_record = {nds_file_patterns, 2};

}  // namespace

int console_id_is_psx(const char* id) { return id_is(id, {"psx", "ps1", "playstation"}); }
int console_id_is_snes(const char* id) { return id_is(id, {"snes", "sfc", "supernintendo"}); }
int console_id_is_nes(const char* id) {
    return id_is(id, {"nes", "famicom", "nintendoentertainmentsystem"});
}
int console_id_is_genesis(const char* id) {
    return id_is(id, {"genesis", "megadrive", "md", "segagenesis"});
}
int console_id_is_gbc(const char* id) { return id_is(id, {"gbc", "gameboycolor", "cgb"}); }
int console_id_is_gb(const char* id) { return id_is(id, {"gb", "gameboy", "dmg"}); }
int console_id_is_nds(const char* id) { return id_is(id, {"nds", "nintendods", "ds"}); }

int system_profile_apply(const char* console_id, launcher_config* config) {
    if (!config) return 0;
    // Searched in order, and the first matching row wins; no alias appears in two rows, so the
    // order changes no result.
    static const console_profile profiles[] = {
        {console_id_is_psx, "PLAYSTATION", "psx", "Disc",
         {{128, 1}, {132, 1}, {148, 1}, {152, 1}, {184, 1}, {192, 1}, {196, 1}, {672, 1},
          {1196, 1}, {56, 0}, {144, 0}, {160, 0}, {168, 0}, {176, 0}, {668, 0}, {780, 0},
          {908, 0}}},
        {console_id_is_snes, "SUPER NINTENDO", nullptr, "ROM", {{56, 1}}},
        {console_id_is_gba, "GAME BOY ADVANCE", "gba", "ROM", {{60, 1}, {168, 1}, {192, 1}}},
        {console_id_is_n64, "NINTENDO 64", "n64", "ROM", {{152, 1}, {156, 1}, {160, 1}}},
        {console_id_is_nes, "NINTENDO ENTERTAINMENT SYSTEM", "nes", "ROM",
         {{152, 1}, {336, 1}, {340, 1}}},
        {console_id_is_genesis, "SEGA GENESIS", "genesis", "ROM", {{56, 1}, {128, 1}, {132, 1}}},
        {console_id_is_gbc, "GAME BOY COLOR", "gbc", "ROM", {{60, 1}, {168, 1}}},
        {console_id_is_gb, "GAME BOY", "gb", "ROM", {{60, 1}, {168, 1}}},
        {console_id_is_nds, "NINTENDO DS", "nds", "ROM",
         {{60, 1}, {156, 1}, {160, 1}, {192, 1}, {744, 1}, {872, 1}, {760, 2}}},
        {console_id_is_sms, "MASTER SYSTEM", nullptr, "ROM", {}},
        {console_id_is_vb, "VIRTUAL BOY", nullptr, "ROM", {}},
    };
    for (const auto& profile : profiles) {
        if (!profile.matches(console_id)) continue;
        config->console_name = profile.console_name;
        config->theme_key = profile.theme_key;
        config->media_noun = profile.media_word;
        for (const auto& flag : profile.flags) {
            // A zero offset ends a row's list.
            if (flag.offset == 0) break;
            launcher_config_set_i32(config, flag.offset, flag.value);
        }
        // The DS row is recognised by its matcher's address; only that row also gets pointers at
        // 752, 784 and 792.
        if (profile.matches == console_id_is_nds) {
            launcher_config_set_pointer(config, 752, nds_binding_names);
            launcher_config_set_pointer(config, 784, &nds_first_record);
            launcher_config_set_pointer(config, 792, &nds_file_record);
        }
        return 1;
    }
    // An unknown id clears theme_key and sets "ROM" but leaves console_name as it was, and reports
    // 0.
    config->theme_key = nullptr;
    config->media_noun = "ROM";
    return 0;
}

void launcher_config_set_i32(launcher_config* config, size_t offset, int32_t value) {
    // A write that would pass the 1,280-byte record is dropped without notice: offset 1276 is
    // written, 1277 is not.
    if (offset + sizeof value > sizeof *config) return;
    std::memcpy(reinterpret_cast<uint8_t*>(config) + offset, &value, sizeof value);
}

int32_t launcher_config_get_i32(const launcher_config* config, size_t offset) {
    int32_t value = 0;
    // An out-of-range offset reads as 0, the same as a stored 0.
    if (offset + sizeof value <= sizeof *config)
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(config) + offset, sizeof value);
    return value;
}

void launcher_config_set_pointer(launcher_config* config, size_t offset, const void* value) {
    // A pointer takes 8 bytes, so 1272 is the last offset accepted.
    if (offset + sizeof value > sizeof *config) return;
    std::memcpy(reinterpret_cast<uint8_t*>(config) + offset, &value, sizeof value);
}
