/*
 * Builds a launcher_model from optional saved settings and an optional launcher_config, and
 * answers a few later queries on it. launcher_model_init zeroes the model and copies the config's
 * texts, callbacks, lists and feature flags through the copy_* helpers. It then overwrites the
 * settings with the saved ones and forces each setting into the range its copied feature allows.
 * Last it selects the game file, probes paks and memory cards, checks the BIOS and decides whether
 * setup opens. The order matters: the normalisers read feature flags, the profile and player_count
 * set earlier, and settle_toolchain reads setup_open.
 */
#include "launcher/core/launcher_init.h"

#include <cstdio>
#include <cstring>

#include "launcher/core/bios/launcher_bios.h"
#include "launcher/core/files/last_selection.h"
#include "launcher/core/identity/game_identity.h"
#include "launcher/core/jobs/launcher_jobs.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/core/media/removable_media.h"
#include "launcher/core/options/option_rows.h"
#include "launcher/core/saves/game_password.h"

namespace {

// Any non-zero value becomes 1, so feature fields hold only 0 or 1; for example flag(7) is 1 and
// flag(-3) is 1.
uint8_t flag(int32_t value) { return value != 0 ? 1 : 0; }

// Below low gives low, above high gives high; for example clamp(9, 0, 4) is 4 and clamp(-2, 0, 4)
// is 0.
int32_t clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

// Null and "" both count as empty.
bool non_empty(const char* text) { return text && text[0]; }

// The array size comes from the type, so callers pass a static table without a count.
template <size_t N>
bool one_of(int32_t value, const int32_t (&list)[N]) {
    for (int32_t entry : list)
        if (entry == value) return true;
    return false;
}

// The counted form serves lists taken from the config; a count of zero or less matches nothing.
bool in_values(int32_t value, const int32_t* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (values[i] == value) return true;
    return false;
}

// A null title becomes "Unknown Game" and a null region "". has_save_path is set only for a
// non-empty save path; the other fields, null callbacks included, are taken as given.
void copy_game_description(launcher_model* m, const launcher_config* c) {
    m->title = c->title ? c->title : "Unknown Game";
    m->region_label = c->region_label ? c->region_label : "";
    m->console_name = c->console_name;
    m->rom_cfg_name = c->rom_cfg_name;
    m->msu1_feature = flag(c->msu1_feature);
    m->msu1_patch_text = c->msu1_patch_text;
    m->msu1_patch_path = c->msu1_patch_path;
    m->has_save_path = non_empty(c->save_path);
    m->save_path = c->save_path;
    m->battery_files = c->battery_files;
    m->solar_feature = flag(c->solar_feature);
    m->in_game = flag(c->in_game);
    m->ingame_launcher_hotkey = flag(c->ingame_launcher_hotkey);
    m->integer_scaling_feature = flag(c->integer_scaling_feature);
    m->hd_textures_feature = flag(c->hd_textures_feature);
    m->password_text_path = c->password_text_path;
    m->password_label = c->password_label;
    m->password_save_path = c->password_save_path;
    m->password_hint = c->password_hint;
    m->password_save_size = c->password_save_size;
    m->password_offset = c->password_offset;
    m->zapper_feature = flag(c->zapper_feature);

    m->disc_info_fn = c->disc_info_fn;
    m->sbi_fn = c->sbi_fn;
    m->memcard_probe_fn = c->memcard_probe_fn;
    m->bios_verify_fn = c->bios_verify_fn;
    m->bios_verify_game_fn = c->bios_verify_game_fn;
    m->bios_user_data = c->bios_user_data;
    m->no_cfg_files = flag(c->no_cfg_files);
    m->selection_changed_fn = c->selection_changed_fn;
    m->disc_set_changed_fn = c->disc_set_changed_fn;
    m->selection_user_data = c->selection_user_data;
}

// Without jobs_present every build-job field keeps the zero from the memset in
// launcher_model_init, so the prepare, rebuild, BIOS-prepare and toolchain callbacks stay null.
void copy_jobs(launcher_model* m, const launcher_config* c) {
    // The FMV passes exist without the build jobs.
    m->fmv_optimize_fn = c->fmv_optimize_fn;
    m->fmv_timing_fn = c->fmv_timing_fn;
    m->fmv_optimize_progress_text = c->fmv_optimize_progress_text;
    m->fmv_optimize_done_text = c->fmv_optimize_done_text;
    m->fmv_timing_progress_text = c->fmv_timing_progress_text;
    m->fmv_timing_done_text = c->fmv_timing_done_text;
    m->cover_image = c->cover_image;
    m->jobs_present = flag(c->jobs_present);
    if (!m->jobs_present) return;
    m->prepare_fn = c->prepare_fn;
    m->prepare_progress_fn = c->prepare_progress_fn;
    m->bios_prepare_fn = c->bios_prepare_fn;
    m->bios_prepare_title = c->bios_prepare_title;
    m->bios_prepare_hint = c->bios_prepare_hint;
    m->bios_prepare_label = c->bios_prepare_label;
    m->bios_prepare_progress_text = c->bios_prepare_progress_text;
    m->bios_ready_text = c->bios_ready_text;
    m->rebuild_fn = c->rebuild_fn;
    m->generate_label = c->generate_label;
    m->generate_hint = c->generate_hint;
    m->setup_generate_step_label = c->setup_generate_step_label;
    m->prepare_progress_text = c->prepare_progress_text;
    m->sources_ready_text = c->sources_ready_text;
    m->rebuild_progress_text = c->rebuild_progress_text;
    m->build_complete_text = c->build_complete_text;
    m->setup_prepare_step = flag(c->setup_prepare_step);
    m->chain_rebuild = flag(c->chain_rebuild);
    m->restart_after_build = flag(c->restart_after_build);
    m->generation_required = flag(c->generation_required);
    m->toolchain_feature = flag(c->toolchain_feature);
    m->toolchain_ready_fn = c->toolchain_ready_fn;
    m->toolchain_ensure_fn = c->toolchain_ensure_fn;
    m->toolchain_update_fn = c->toolchain_update_fn;
    m->toolchain_download_blocker = non_empty(c->toolchain_download_blocker) ? c->toolchain_download_blocker : nullptr;
    m->rebuild_failure_text = non_empty(c->rebuild_failure_text) ? c->rebuild_failure_text : nullptr;
}

void copy_lists(launcher_model* m, const launcher_config* c) {
    // Keeps the limit within 0..launcher_pak_slots whatever the config asks.
    m->pak_slot_limit = clamp(c->pak_slot_limit, 0, launcher_pak_slots);
    m->pak_probe_fn = c->pak_probe_fn;
    m->audio_device_names = c->audio_device_names;
    m->audio_device_count = c->audio_device_count;
    m->renderer_names = c->renderer_names;
    m->renderer_count = c->renderer_count;
    m->renderer_ids = c->renderer_ids;
    m->renderer_hint = c->renderer_hint;
    m->internal_res_names = c->internal_res_names;
    m->internal_res_values = c->internal_res_values;
    m->internal_res_count = c->internal_res_count;
    m->internal_res_hint = c->internal_res_hint;
    m->render_thread_feature = flag(c->render_thread_feature);
    m->hide_linear_filter = flag(c->hide_linear_filter);
    m->mouse_feature = flag(c->mouse_feature);
    m->gyro_feature = flag(c->gyro_feature);
    m->sharp_scaling_feature = flag(c->sharp_scaling_feature);
    m->affine_smoothing_feature = flag(c->affine_smoothing_feature);
    m->frame_blend_feature = flag(c->frame_blend_feature);
    m->run_ahead_feature = flag(c->run_ahead_feature);
    m->shader_feature = flag(c->shader_feature);
    m->netplay = c->netplay;
    // Netplay is on only with both the feature flag and a provider, so code guarded by netplay_on
    // may use m->netplay without a null test.
    m->netplay_on = c->netplay_feature && c->netplay;
    m->netplay_view_fn = c->netplay_view_fn;
    m->netplay_display_sizes = c->netplay_display_sizes;
    if (m->netplay_on && c->netplay_display_sizes)
        m->netplay_display_size_count = clamp(c->netplay_display_size_count, 0, 16);
    m->mods = c->mods;
}

void copy_options(launcher_model* m, const launcher_config* c) {
    m->patch_feature = flag(c->patch_feature);
    m->patch_hint = c->patch_hint;
    m->patch_cache_dir = c->patch_cache_dir;
    m->patch_expected_sha1 = c->patch_expected_sha1;
    m->aspect_names = c->aspect_names;
    m->aspect_count = c->aspect_count;
    m->aspect_experimental = flag(c->aspect_experimental);
    m->aspect_label = c->aspect_label;
    m->aspect_hint = c->aspect_hint;
    m->aspect_lock_feature = flag(c->aspect_lock_feature);
    m->screen_layout_names = c->screen_layout_names;
    m->screen_layout_count = c->screen_layout_count;
    m->assist_mode = flag(c->assist_mode);
    m->assist_mode_text = c->assist_mode_text;
    m->stylus_feature = flag(c->stylus_feature);
    m->settings_bindings = flag(c->settings_bindings);
    m->shortcut_names = c->shortcut_names;
    // At most 8 shortcuts, matching the 8 default slots scanned in take_shortcut_defaults.
    m->shortcut_count = clamp(c->shortcut_count, 0, 8);
    // The config counts the chord shortcut from 1 and the model from 0, with -1 for none; a chord
    // of 3 with 5 shortcuts gives 2, while 0 or 6 gives -1.
    m->chord_shortcut = c->chord_shortcut >= 1 && c->chord_shortcut <= m->shortcut_count ? c->chord_shortcut - 1 : -1;
    m->credits_text = c->credits_text;
    // A minimum below 1 becomes 2 and the maximum is never below the minimum; min 0 and max 1 give
    // 2 and 2. A step outside 1..1000 becomes 1.
    m->fast_forward_min = c->fast_forward_min < 1 ? 2 : c->fast_forward_min;
    m->fast_forward_max = c->fast_forward_max > m->fast_forward_min ? c->fast_forward_max : m->fast_forward_min;
    m->fast_forward_step = c->fast_forward_step >= 1 && c->fast_forward_step <= 1000 ? c->fast_forward_step : 1;

    // A player count of 0 means the default of 2; any other value is clamped to
    // 1..launcher_max_players.
    m->player_count = c->player_count == 0 ? 2 : clamp(c->player_count, 1, launcher_max_players);
    m->expected_crc32 = c->expected_crc32;
    m->has_expected_crc32 = c->has_expected_crc32 ? 1u : 0u;
    m->expected_sha256 = c->expected_sha256;
    m->expected_sha256_count = c->expected_sha256_count;
    m->expected_sha1 = c->expected_sha1;
    m->expected_sha1_count = c->expected_sha1_count;
    // The dump list is taken only with at least one entry, so a zero count leaves both the pointer
    // and the count at zero.
    if (c->known_dumps && c->known_dump_count >= 1) {
        m->known_dumps = c->known_dumps;
        m->known_dump_count = c->known_dump_count;
    }
    m->dump_note = c->dump_note;
    m->identify_fn = c->identify_fn;
    m->identify_user_data = c->identify_user_data;

    m->pad_variant_feature = flag(c->pad_variant_feature);
    m->pad_variant_choice = flag(c->pad_variant_choice);
    m->default_pad_variant = c->default_pad_variant;
    m->controller_paks = flag(c->controller_paks);
    m->aspect_mask = c->aspect_mask;
    m->window_size_feature = flag(c->window_size_feature);
    m->renderer_feature = flag(c->renderer_feature);
    m->supersampling_feature = flag(c->supersampling_feature);
    m->antialiasing_feature = flag(c->antialiasing_feature);
    m->texture_filter_feature = flag(c->texture_filter_feature);
    // The texture filter list is taken only as a complete set of names, values and a positive
    // count; otherwise normalise_video falls back to an on/off value.
    if (c->texture_filter_names && c->texture_filter_values && c->texture_filter_count > 0) {
        m->texture_filter_names = c->texture_filter_names;
        m->texture_filter_values = c->texture_filter_values;
        m->texture_filter_count = c->texture_filter_count;
    }
    m->fmv_filter_feature = flag(c->fmv_filter_feature);
    m->screen_model_feature = flag(c->screen_model_feature);
    m->scanlines_feature = flag(c->scanlines_feature);
    m->game_file_patterns = c->game_file_patterns;
    m->game_file_pattern_count = c->game_file_pattern_count;
    m->game_file_description = c->game_file_description;
    m->presentation_target_feature = flag(c->presentation_target_feature);
    m->hq_spu_feature = flag(c->hq_spu_feature);
    m->rewind_feature = flag(c->rewind_feature);
    m->vsync_feature = flag(c->vsync_feature);
    m->skip_fmv_feature = flag(c->skip_fmv_feature);
    m->bios_feature = flag(c->bios_feature);
    m->bios_required_name = c->bios_required_name;
    m->bios_file_patterns = c->bios_file_patterns;
    m->bios_file_pattern_count = c->bios_file_pattern_count;
    m->bios_file_description = c->bios_file_description;
    m->shared_deadzone = flag(c->shared_deadzone);
    m->identity_section = flag(c->identity_section);
    m->player_name_note = c->player_name_note;
    // A null noun becomes "ROM", the same default used when there is no config.
    m->media_noun = c->media_noun ? c->media_noun : "ROM";
    m->language_names = c->language_names;
    m->language_count = c->language_count;

    // Discs are counted up to the first row with an empty file, capped by the config's row count
    // and launcher_max_discs; 5 rows whose third file is empty give 2 discs. disc_rows is null
    // when none count.
    int32_t discs = 0;
    const int32_t limit = c->disc_row_count < launcher_max_discs ? c->disc_row_count : launcher_max_discs;
    while (c->disc_rows && discs < limit && non_empty(c->disc_rows[discs].file)) ++discs;
    m->disc_count = discs;
    m->disc_rows = discs > 0 ? c->disc_rows : nullptr;
}

// A depth or interval outside its table is reset to 50 or 15 respectively.
void normalise_rewind(launcher_settings* s) {
    static const int32_t depths[] = {50, 100, 150, 200};
    static const int32_t intervals[] = {1, 4, 8, 12, 15, 30};
    if (!one_of(s->rewind_depth, depths)) s->rewind_depth = 50;
    if (!one_of(s->rewind_interval, intervals)) s->rewind_interval = 15;
}

// When the config gives no non-zero key or pad in any of the 8 default slots, or there is no
// config, the defaults become the loaded settings' own bindings. Otherwise the config's defaults
// are stored and fill only the unbound (zero) slots of the first shortcut_count shortcuts, so a
// user's binding is kept.
void take_shortcut_defaults(launcher_model* m, const launcher_config* c) {
    launcher_settings& s = m->settings;
    bool given = false;
    for (int i = 0; c && i < 8; ++i) given = given || c->default_shortcut_keys[i] || c->default_shortcut_pads[i];
    if (!given) {
        std::memcpy(m->default_shortcut_keys, s.shortcut_keys, sizeof s.shortcut_keys);
        std::memcpy(m->default_shortcut_pads, s.shortcut_pads, sizeof s.shortcut_pads);
        return;
    }
    std::memcpy(m->default_shortcut_keys, c->default_shortcut_keys, sizeof m->default_shortcut_keys);
    std::memcpy(m->default_shortcut_pads, c->default_shortcut_pads, sizeof m->default_shortcut_pads);
    for (int i = 0; i < m->shortcut_count; ++i) {
        if (s.shortcut_keys[i] == 0) s.shortcut_keys[i] = m->default_shortcut_keys[i];
        if (s.shortcut_pads[i] == 0) s.shortcut_pads[i] = m->default_shortcut_pads[i];
    }
}

// The session block is cleared on every init. The player name is asked of the provider only when
// the settings hold none, and the host lobby name is formed only when a name exists. Port, IP,
// delay, prediction and rollback start from fixed values.
void start_netplay_pages(launcher_model* m) {
    launcher_settings& s = m->settings;
    netplay_page_state& page = m->netplay_page;
    std::memset(&s.netplay_session, 0, sizeof s.netplay_session);
    const netplay_provider* np = m->netplay;
    if (!s.player_name[0] && np && np->np_default_player_name) {
        const char* name = np->np_default_player_name(np->user_data);
        if (non_empty(name)) text_copy(s.player_name, sizeof s.player_name, name);
    }
    text_copy(page.name_edit, sizeof page.name_edit, s.player_name);
    if (np && np->np_lobby_server_url)
        text_copy(page.lobby_url_edit, sizeof page.lobby_url_edit, np->np_lobby_server_url(np->user_data));
    if (s.player_name[0]) std::snprintf(page.host_lobby_name, sizeof page.host_lobby_name, "%s's Lobby", s.player_name);
    text_copy(page.preferred_port, sizeof page.preferred_port, "7777");
    text_copy(page.preferred_ip, sizeof page.preferred_ip, "Detecting...");
    text_copy(page.direct_ip, sizeof page.direct_ip, "127.0.0.1");
    text_copy(page.direct_port, sizeof page.direct_port, "7777");
    page.selected_lobby = -1;
    page.input_delay = 6;
    page.input_prediction = 10;
    page.rollback = 1;
}

// The provider's online maximum is used only when above 1, capped at launcher_max_players;
// otherwise seats follow player_count, where 0 or 1 becomes 2. A provider answer of 1 with
// player_count 4 gives 4 seats.
void choose_netplay_seats(launcher_model* m) {
    const netplay_provider* np = m->netplay;
    int32_t seats = 0;
    // netplay_on implies a provider, so np is not null here.
    if (m->netplay_on && np->np_max_players) {
        int online = np->np_max_players(np->user_data, 0);
        if (online > 1) seats = online > launcher_max_players ? launcher_max_players : online;
    }
    if (seats == 0) seats = m->player_count <= 1 ? 2 : clamp(m->player_count, 2, launcher_max_players);
    m->netplay_page.host_max_players = seats;
    if (np && np->np_set_max_players) {
        int result = np->np_set_max_players(np->user_data, seats);
        // A negative answer leaves rollback unchanged; 0 turns it off and any positive value on.
        if (result >= 0) m->netplay_page.rollback = result != 0;
    }
}

bool variant_listed(const system_profile* profile, int32_t id) {
    for (int32_t i = 0; i < profile->pad_variant_count; ++i)
        if (profile->pad_variants[i].id == id) return true;
    return false;
}

// All launcher_max_players slots are normalised, not just player_count. Without a choice every
// slot gets the default variant; with a profile list an unlisted id becomes the first listed one;
// with neither, 0 becomes 1 and a slot whose input_source is 1 gets 2.
void normalise_pad_variants(launcher_model* m) {
    if (!m->pad_variant_feature) return;
    launcher_settings& s = m->settings;
    const system_profile* p = m->profile;
    const bool listed = p->pad_variants && p->pad_variant_count > 0;
    for (int i = 0; i < launcher_max_players; ++i) {
        int32_t& variant = s.pad_variant_ids[i];
        if (!m->pad_variant_choice) {
            variant = m->default_pad_variant;
        } else if (listed) {
            if (!variant_listed(p, variant)) variant = p->pad_variants[0].id;
        } else {
            if (variant == 0) variant = 1;
            if (s.input_source[i] == 1) variant = 2;
        }
    }
}

// A named aspect list clamps the index into it. With only a mask, the highest set bit among
// 1..min(index, 2) wins, else 0: index 5 with mask 0b010 gives 1, and index 1 with mask 0b100
// gives 0. With neither, the index is left as it is.
void normalise_aspect(launcher_model* m) {
    int32_t& index = m->settings.aspect_index;
    if (m->aspect_names && m->aspect_count > 0) {
        index = clamp(index, 0, m->aspect_count - 1);
    } else if (m->aspect_mask) {
        if (index < 0) {
            index = 0;
            return;
        }
        int32_t chosen = 0;
        for (int32_t n = index < 2 ? index : 2; n >= 1; --n) {
            if (m->aspect_mask & (1u << n)) {
                chosen = n;
                break;
            }
        }
        index = chosen;
    }
}

// Returns the first renderer whose name contains "OpenGL", or 0 when none does.
int32_t first_opengl_renderer(const launcher_model* m) {
    for (int32_t i = 0; i < m->renderer_count; ++i)
        if (m->renderer_names[i] && std::strstr(m->renderer_names[i], "OpenGL")) return i;
    return 0;
}

// With renderer ids the index is found by matching the saved renderer_id, 0 when nothing matches,
// and launcher_sync_renderer_id then runs on the chosen index. With only names, an out-of-range
// index becomes the first OpenGL renderer. Otherwise the index is reduced to 0 or 1.
void normalise_renderer(launcher_model* m) {
    launcher_settings& s = m->settings;
    if (m->renderer_ids) {
        s.renderer_index = 0;
        for (int32_t i = 0; i < m->renderer_count; ++i) {
            if (m->renderer_ids[i] && std::strcmp(m->renderer_ids[i], s.renderer_id) == 0) {
                s.renderer_index = i;
                break;
            }
        }
        launcher_sync_renderer_id(m);
    } else if (m->renderer_names) {
        if (m->renderer_count < 1) s.renderer_index = flag(s.renderer_index);
        else if (s.renderer_index < 0 || s.renderer_index >= m->renderer_count) s.renderer_index = first_opengl_renderer(m);
    } else {
        s.renderer_index = flag(s.renderer_index);
    }
}

// Each setting is checked only when its feature is on, except the aspect, the screen layout and
// the language, which follow their lists; a value outside its list or range is replaced by a fixed
// default or the list's first entry.
void normalise_video(launcher_model* m) {
    launcher_settings& s = m->settings;
    normalise_aspect(m);
    s.screen_layout = m->screen_layout_names && m->screen_layout_count > 0
                          ? clamp(s.screen_layout, 0, m->screen_layout_count - 1)
                          : 0;
    static const int32_t widths[] = {960, 1280, 1600, 1920};
    if (m->window_size_feature && !one_of(s.window_width, widths)) s.window_width = 960;
    if (m->supersampling_feature) {
        s.supersampling = clamp(s.supersampling, 1, 4);
        if (m->internal_res_names && m->internal_res_values && m->internal_res_count > 0 &&
            !in_values(s.internal_res, m->internal_res_values, m->internal_res_count))
            s.internal_res = m->internal_res_values[0];
    }
    if (m->screen_model_feature) {
        // A profile without a screen model list allows 4 models, so the index runs 0..3.
        const int32_t models = m->profile->screen_models && m->profile->screen_model_count > 0
                                   ? m->profile->screen_model_count
                                   : 4;
        s.screen_model = clamp(s.screen_model, 0, models - 1);
    }
    if (m->texture_filter_feature) {
        if (!m->texture_filter_values) s.texture_filter = flag(s.texture_filter);
        else if (!in_values(s.texture_filter, m->texture_filter_values, m->texture_filter_count))
            s.texture_filter = m->texture_filter_values[0];
    }
    if (m->fmv_filter_feature && (s.fmv_filter < 1 || s.fmv_filter > 4)) s.fmv_filter = 4;
    if (m->renderer_feature) normalise_renderer(m);
    static const int32_t targets[] = {0, 90, 120, 144, 165, 240};
    if (m->presentation_target_feature && !one_of(s.presentation_target, targets)) s.presentation_target = 0;
    if (m->vsync_feature && (s.vsync_mode < 1 || s.vsync_mode > 3)) s.vsync_mode = 1;
    if (m->language_names && m->language_count > 0)
        s.language_index = clamp(s.language_index, 0, m->language_count - 1);
}

void normalise_input(launcher_model* m) {
    launcher_settings& s = m->settings;
    // Both sticks share one dead zone, rounded down to a multiple of 5 and kept within 0..50; 37
    // gives 35 and 73 gives 50.
    if (m->shared_deadzone) {
        int32_t zone = s.deadzone[0] < 0 ? 0 : s.deadzone[0] / 5 * 5;
        s.deadzone[0] = s.deadzone[1] = zone > 50 ? 50 : zone;
    }
    if (m->mouse_feature) {
        // A sensitivity of zero or less is taken as never set and loads the full mouse defaults
        // for the first player; any other value is clamped to 0.01..0.5.
        if (s.mouse_sensitivity <= 0.0f) {
            s.input_source[0] = 1;
            s.mouse_enabled = 1;
            s.mouse_sensitivity = 0.06f;
            s.mouse_invert_x = 0;
            s.mouse_invert_y = 1;
            s.mouse_buttons[0] = 0;
            s.mouse_buttons[1] = 2;
            s.mouse_buttons[2] = -1;
        } else {
            s.mouse_sensitivity = s.mouse_sensitivity < 0.01f ? 0.01f : s.mouse_sensitivity > 0.5f ? 0.5f : s.mouse_sensitivity;
        }
    }
    if (m->gyro_feature) {
        float& g = s.gyro_sensitivity;
        // Zero or less becomes 1.0; other values are clamped to 0.25..4.0.
        g = g <= 0.0f ? 1.0f : g < 0.25f ? 0.25f : g > 4.0f ? 4.0f : g;
    }
}

// Acts only with the config's flag and netplay on. launcher_set_view first notifies the view
// callback, and browser_started is set after it. A provider already in a lobby makes a non-empty
// room address mark a LAN room, and a delay below 2 is replaced by 6.
void open_netplay_at_start(launcher_model* m, const launcher_config* c) {
    if (!c->open_netplay_at_start || !m->netplay_on) return;
    launcher_set_view(m, launcher_view_lobby_browser);
    netplay_page_state& page = m->netplay_page;
    page.browser_started = 1;
    const netplay_provider* np = m->netplay;
    if (np->np_in_lobby && np->np_in_lobby(np->user_data)) {
        page.in_lan_room = non_empty(c->room_address);
        text_copy(page.room_address, sizeof page.room_address, page.in_lan_room ? c->room_address : "");
        if (np->np_rollback) page.rollback = np->np_rollback(np->user_data) != 0;
        if (np->np_input_delay) {
            int delay = np->np_input_delay(np->user_data);
            page.input_delay = delay < 2 ? 6 : delay;
        }
    } else {
        page.in_lan_room = 0;
        page.room_address[0] = 0;
    }
}

// Without the feature the tools count as ready and settled. Otherwise readiness comes from the
// callback, a missing-tools text goes into job_status, and the step is settled when setup is
// closed, or when the tools are ready and either no update is offered or the current ones are
// kept.
void settle_toolchain(launcher_model* m, const launcher_config* c) {
    if (!m->toolchain_feature) {
        m->toolchain_settled = 1;
        m->toolchain_ready = 1;
        return;
    }
    m->toolchain_ready = m->toolchain_ready_fn && m->toolchain_ready_fn();
    if (!m->toolchain_ready && c->toolchain_missing_text_fn) {
        const char* text = c->toolchain_missing_text_fn();
        if (non_empty(text)) text_copy(m->job_status, sizeof m->job_status, text);
    }
    // The update query may wait on the network: it runs on its own thread
    // and launcher_job_poll takes its answer.
    if (m->toolchain_ready && m->toolchain_update_fn) launcher_toolchain_update_query_start(m);
    m->toolchain_settled =
        !m->setup_open || (m->toolchain_ready && (!m->toolchain_update_available || m->toolchain_keep_current));
}

// Player one's keyboard labels get fixed names for the first 12 inputs and "(unbound)" after that;
// every other label starts unbound. The count comes from the profile's button count (12 without a
// profile), clamped to launcher_label_inputs.
void default_labels(launcher_model* m) {
    static const char* const key_names[12] = {"Up", "Down", "Left", "Right", "X", "Z",
                                              "S",  "A",    "D",    "C",     "Enter", "RShift"};
    int inputs = m->profile ? m->profile->button_count : 12;
    inputs = clamp(inputs, 0, launcher_label_inputs);
    for (int i = 0; i < inputs; ++i) {
        text_copy(m->key_labels[0][i], sizeof m->key_labels[0][i], i < 12 ? key_names[i] : "(unbound)");
        text_copy(m->key_labels[1][i], sizeof m->key_labels[1][i], "(unbound)");
        text_copy(m->pad_labels[0][i], sizeof m->pad_labels[0][i], "(unbound)");
        text_copy(m->pad_labels[1][i], sizeof m->pad_labels[1][i], "(unbound)");
    }
}

}  // namespace

// A null model is ignored. The config is copied before the saved settings, so each normaliser sees
// the user's values against the config's ranges; without a config, the fields get the same
// defaults the copy helpers would give.
void launcher_model_init(launcher_model* model, const launcher_settings* settings, const launcher_config* config,
                         const char* rom_hint) {
    if (!model) return;
    std::memset(model, 0, sizeof *model);
    launcher_model* m = model;
    launcher_settings& s = m->settings;
    if (config) {
        copy_game_description(m, config);
        copy_jobs(m, config);
        copy_lists(m, config);
        copy_options(m, config);
    } else {
        m->title = "Unknown Game";
        m->media_noun = "ROM";
        m->region_label = "";
        m->player_count = 2;
        m->chord_shortcut = -1;
        m->fast_forward_min = 2;
        m->fast_forward_max = 2;
        m->fast_forward_step = 1;
    }
    if (settings) s = *settings;

    // An index outside the list, including any index when the count is 0, becomes 0.
    if (s.netplay_display_size < 0 || s.netplay_display_size >= m->netplay_display_size_count)
        s.netplay_display_size = 0;
    // disc_number counts from 1 and active_disc from 0, clamped to the discs present, or -1
    // without discs; disc_number 3 with 2 discs gives 1.
    m->active_disc = m->disc_count > 0 ? clamp(s.disc_number - 1, 0, m->disc_count - 1) : -1;
    normalise_rewind(&s);
    // The patch is enabled only with the feature and a path, and the derived patch texts are
    // cleared on every start.
    if (!m->patch_feature || !s.patch_path[0]) s.patch_enabled = 0;
    if (!m->patch_feature) s.patch_path[0] = 0;
    s.patch_source_path[0] = 0;
    s.patched_sha1_text[0] = 0;
    s.patched_crc_text[0] = 0;
    // A speed below 1 becomes the minimum; others are clamped, so 10 with min 2 and max 8 gives 8.
    s.fast_forward_speed = s.fast_forward_speed < 1 ? m->fast_forward_min
                                                    : clamp(s.fast_forward_speed, m->fast_forward_min, m->fast_forward_max);
    take_shortcut_defaults(m, config);
    // Linear filtering and sharp scaling exclude each other, and linear wins.
    if (m->sharp_scaling_feature) {
        s.linear_filter = flag(s.linear_filter);
        s.sharp_scaling = s.linear_filter ? 0 : flag(s.sharp_scaling);
    }
    if (m->frame_blend_feature) s.frame_blend = flag(s.frame_blend);
    if (m->run_ahead_feature) s.run_ahead = clamp(s.run_ahead, 0, 4);

    start_netplay_pages(m);
    if (config && config->defaults) {
        m->defaults = *config->defaults;
        m->has_defaults = 1;
    }
    if (!m->aspect_lock_feature) s.aspect_lock = 0;
    // Negative means disabled and anything else enabled, so 0 becomes 1 and -1 becomes 0.
    for (int32_t& enabled : s.memcard_enabled) enabled = enabled >= 0 ? 1 : 0;

    m->profile = system_profile_for(config);
    // player_count is capped only when the profile gives a maximum; seats and pad variants below
    // read the capped value.
    if (m->profile->max_players > 0) m->player_count = clamp(m->player_count, 1, m->profile->max_players);
    choose_netplay_seats(m);
    normalise_pad_variants(m);
    for (int slot = 0; slot < launcher_pak_count(m); slot++) launcher_pak_probe(m, slot);
    normalise_video(m);
    normalise_input(m);

    // A start without a game file takes the one remembered last time; one
    // too long to hold is refused whole, and the game section says so.
    char remembered[sizeof m->file_path];
    bool remembered_too_long = false;
    // A remembered path replaces rom_hint unless selection is fixed; the too-long notice is shown
    // only when selection then failed and nothing was identified.
    if (!(config && config->selection_fixed) &&
        launcher_cfg_find(config, rom_hint, remembered, sizeof remembered, &remembered_too_long))
        rom_hint = remembered;
    launcher_select_file(m, rom_hint);
    if (remembered_too_long && !m->file_selected && m->identity == identity_none) launcher_show_path_too_long(m);
    if (config) {
        m->selection_fixed = flag(config->selection_fixed);
        m->assets_dir = config->assets_dir;
        m->quick_mods = flag(config->quick_mods);
    }
    launcher_password_load(m);
    for (int card = 0; card < 2; card++) launcher_memcard_probe(m, card);

    // The home view and the provisional settled flag are set here; open_netplay_at_start may move
    // the view and settle_toolchain recomputes the flag.
    m->view = launcher_view_home;
    m->action = model_action_none;
    m->player = 0;
    m->toolchain_settled = 1;
    // Without a download the step starts on the zip row.
    m->toolchain_auto_download = m->toolchain_download_blocker ? 0 : 1;
    // -1 means no progress yet, matching the job block's convention.
    m->job_progress = -1.0f;
    // Without the feature the toolchain callbacks are cleared, so no later step calls them.
    if (!m->toolchain_feature) {
        m->toolchain_ready_fn = nullptr;
        m->toolchain_ensure_fn = nullptr;
        m->toolchain_update_fn = nullptr;
    }
    launcher_bios_check(m);
    if (config) open_netplay_at_start(m, config);
    if (m->jobs_present) {
        // Setup opens when forced, when no file is selected, when the size text is "--", or when
        // the BIOS feature finds a BIOS that is neither usable nor preparable.
        m->setup_open = (config && config->force_setup) || !m->file_selected ||
                        std::strcmp(m->file_size_text, "--") == 0 ||
                        (m->bios_feature && !m->bios_usable && !m->bios_needs_prepare);
    }
    // Runs after setup_open is known, because the settled flag depends on it.
    if (config) settle_toolchain(m, config);
    else m->toolchain_ready = 1;
    default_labels(m);
}

// Either pointer null does nothing; otherwise the settings are copied out and
// launcher_write_rom_cfg runs with the model.
void launcher_settings_out(const launcher_model* model, launcher_settings* out) {
    if (!model || !out) return;
    *out = model->settings;
    launcher_write_rom_cfg(model);
}

const char* launcher_result_rom_path(const launcher_model* model) {
    if (!model) return "";
    // A non-empty patched path takes precedence over the selected file.
    return model->patched_rom_path[0] ? model->patched_rom_path : model->file_path;
}

const char* launcher_selected_path(const launcher_model* model) { return model ? model->file_path : ""; }

// Views outside 0..launcher_view_netplay_sign_in are ignored. Entering any netplay view with
// netplay on calls the view callback with 1 only once, until returning home calls it with 0; moves
// between other views leave it alone. Leaving the lobby browser clears browser_started.
void launcher_set_view(launcher_model* model, int view) {
    if (!model || view < 0 || view > launcher_view_netplay_sign_in) return;
    const bool netplay_view = view == launcher_view_lobby_browser || view == launcher_view_lobby_room ||
                              view == launcher_view_netplay_hub || view == launcher_view_netplay_sign_in;
    if (netplay_view && model->netplay_on && !model->netplay_view_active) {
        model->netplay_view_active = 1;
        if (model->netplay_view_fn) model->netplay_view_fn(1);
    } else if (view == launcher_view_home && model->netplay_view_active) {
        model->netplay_view_active = 0;
        if (model->netplay_view_fn) model->netplay_view_fn(0);
    }
    if (model->view == launcher_view_lobby_browser && view != launcher_view_lobby_browser)
        model->netplay_page.browser_started = 0;
    model->view = view;
}

bool launcher_has_defaults(const launcher_model* model) { return model && model->has_defaults; }

void launcher_restore_defaults_prompt(launcher_model* model) {
    if (model && model->has_defaults) model->restore_defaults_prompt = 1;
}

void launcher_restore_defaults_cancel(launcher_model* model) {
    if (model) model->restore_defaults_prompt = 0;
}

// Only the rewind and run-ahead values are normalised again after the defaults are copied; every
// other default setting is taken as stored.
void launcher_restore_defaults(launcher_model* model) {
    if (!model || !model->has_defaults) return;
    model->settings = model->defaults;
    normalise_rewind(&model->settings);
    model->settings.run_ahead = clamp(model->settings.run_ahead, 0, 4);
    model->restore_defaults_prompt = 0;
}
