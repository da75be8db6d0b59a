/*
 * Keeps cartridge slots and memory cards in step with the settings. Each setter copies a path into
 * launcher_settings and then re-runs the matching probe, so the cached pak_info or memcard block
 * mask follows the current file. Probes go through host callbacks held in the model; when there is
 * no callback, the cached results stay cleared. The number of slots follows the player count,
 * capped by the profile's slot limit and by four.
 */
#include "launcher/core/media/removable_media.h"

#include <cstdio>
#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/core/media/memcard_image.h"

namespace {

// launcher_pak_probe and launcher_pak_toggle check slots against this cap, not against
// launcher_pak_count.
constexpr int max_paks = 4;

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// A null model fails here too, so callers need no separate null check.
bool valid_card(const launcher_model* model, int card) { return model && (card == 0 || card == 1); }

// launcher_pak_count returns 0 for a null model, so a null model fails this test without
// dereferencing anything.
bool valid_slot(const launcher_model* model, int slot) { return slot >= 0 && slot < launcher_pak_count(model); }

// pak_state has three states: positive means the user inserted the cartridge, negative means the
// user removed it, and zero means it follows whether a ROM path is set. Example: state 0 with a
// path reads as inserted; state -1 with the same path reads as removed.
bool inserted(const launcher_model* model, int slot) {
    int32_t state = model->settings.pak_state[slot];
    return state > 0 || (state == 0 && model->settings.pak_rom_path[slot][0]);
}

}  // namespace

// The result is at least 1, even for a null model or a non-positive count, and at most 8. On the
// "psx" profile, three or more players fall back to 2 unless psx_multitap is set; for example, a
// player_count of 4 without the multitap gives 2.
int launcher_player_count(const launcher_model* model) {
    if (!model || model->player_count <= 0) return 1;
    int players = model->player_count > 8 ? 8 : model->player_count;
    if (players >= 3 && model->profile && std::strcmp(model->profile->id, "psx") == 0 && !model->settings.psx_multitap)
        players = 2;
    return players;
}

int launcher_pak_count(const launcher_model* model) {
    if (!model) return 0;
    int slots = launcher_player_count(model);
    // The profile's pak_beyond_limit flag lets the player count go past pak_slot_limit. Example: 4
    // players with a limit of 2 gives 2 slots, or 4 slots with the flag set.
    if (!(model->profile && model->profile->pak_beyond_limit) && slots > model->pak_slot_limit)
        slots = model->pak_slot_limit;
    return clamp(slots, 0, max_paks);
}

bool launcher_pak_state(const launcher_model* model, int slot) {
    return valid_slot(model, slot) && inserted(model, slot);
}

void launcher_pak_toggle(launcher_model* model, int slot) {
    // The bound here is the player count capped at four, not launcher_pak_count. Writing -1 or 1
    // replaces the zero "follow the ROM path" state with an explicit choice.
    if (!model || slot < 0 || slot >= clamp(launcher_player_count(model), 0, max_paks)) return;
    model->settings.pak_state[slot] = inserted(model, slot) ? -1 : 1;
}

void launcher_pak_set_rom(launcher_model* model, int slot, const char* path) {
    if (!valid_slot(model, slot)) return;
    text_copy(model->settings.pak_rom_path[slot], sizeof model->settings.pak_rom_path[slot], path);
    // A non-empty ROM path marks the slot inserted even if the user had removed it. An empty path
    // leaves the state as it was.
    if (model->settings.pak_rom_path[slot][0]) model->settings.pak_state[slot] = 1;
    // The probe runs after every path change so that pak_info describes the newly chosen files.
    launcher_pak_probe(model, slot);
}

void launcher_pak_set_save(launcher_model* model, int slot, const char* path) {
    if (!valid_slot(model, slot)) return;
    text_copy(model->settings.pak_save_path[slot], sizeof model->settings.pak_save_path[slot], path);
    launcher_pak_probe(model, slot);
}

void launcher_pak_clear(launcher_model* model, int slot) {
    if (!valid_slot(model, slot)) return;
    model->settings.pak_rom_path[slot][0] = 0;
    model->settings.pak_save_path[slot][0] = 0;
    // The state goes back to zero, so with no ROM path the slot now reads as not inserted.
    model->settings.pak_state[slot] = 0;
    launcher_pak_probe(model, slot);
}

void launcher_pak_probe(launcher_model* model, int slot) {
    if (!model || slot < 0 || slot >= max_paks) return;
    // Results are wiped first, so a missing callback, an empty ROM path or a failed probe all
    // leave the slot unprobed with zeroed info.
    std::memset(&model->pak_info[slot], 0, sizeof model->pak_info[slot]);
    model->pak_probed[slot] = 0;
    const char* rom = model->settings.pak_rom_path[slot];
    if (!model->pak_probe_fn || !rom[0]) return;
    const char* save = model->settings.pak_save_path[slot];
    pak_info result{};
    // An empty save path reaches the callback as null. The result is kept only when the callback
    // reports success.
    if (model->pak_probe_fn(rom, save[0] ? save : nullptr, &result)) {
        model->pak_info[slot] = result;
        model->pak_probed[slot] = 1;
    }
}

void launcher_memcard_probe(launcher_model* model, int card) {
    if (!valid_card(model, card)) return;
    // Only the flags are reset. launcher_memcard_blocks checks memcard_probed before reading
    // memcard_blocks, so a stale mask is never returned.
    model->memcard_probed[card] = 0;
    model->memcard_formatted[card] = 0;
    const char* path = model->settings.memcard_path[card];
    if (!model->memcard_probe_fn || !path[0]) return;
    memcard_probe_result result{};
    if (!model->memcard_probe_fn(path, &result)) return;
    uint16_t blocks = 0;
    // Block i + 1 maps to bit i. Example: block_used[0] and block_used[2] set gives the mask
    // 0b101, which is 5.
    for (int i = 0; i < 15; i++)
        if (result.block_used[i]) blocks |= uint16_t(1u << i);
    model->memcard_blocks[card] = blocks;
    model->memcard_probed[card] = 1;
    model->memcard_formatted[card] = result.formatted != 0;
}

uint16_t launcher_memcard_blocks(launcher_model* model, int card) {
    if (!valid_card(model, card)) return 0;
    // The fallbacks run in this order: a probed card returns its mask; a created card, or a model
    // with a host probe callback, returns an empty mask; a profile probe returning true also gives
    // empty. Only when none of these apply does the sample mask appear. The profile probe runs
    // again on every query.
    if (model->memcard_probed[card]) return model->memcard_blocks[card];
    if (model->memcard_created[card] || model->memcard_probe_fn) return 0;
    if (model->profile && model->profile->memcard_probe_fn && model->profile->memcard_probe_fn(model, card)) return 0;
    // The page's sample picture: blocks 1, 3 and 6 on card 0, 1 and 4 on card 1.
    return card == 0 ? 37 : 9;
}

void launcher_memcard_set_path(launcher_model* model, int card, const char* path) {
    if (!valid_card(model, card)) return;
    text_copy(model->settings.memcard_path[card], sizeof model->settings.memcard_path[card], path);
    // Choosing another file drops the created mark, so whether the card reads as empty now depends
    // only on the probe.
    model->memcard_created[card] = 0;
    launcher_memcard_probe(model, card);
}

void launcher_memcard_create(launcher_model* model, int card, const char* path) {
    if (!valid_card(model, card) || !path || !path[0]) return;
    // The length is checked before creating anything, so no file is made for a path the settings
    // field could not hold.
    if (std::strlen(path) >= sizeof model->settings.memcard_path[card]) {
        text_copy(model->job_error, sizeof model->job_error, "Could not create the memory card: the path is too long.");
        return;
    }
    char reason[160];
    // On failure, the settings and the card's flags stay as they were, and the reason from
    // memcard_create_blank goes into job_error.
    if (memcard_create_blank(path, reason, sizeof reason) != 0) {
        std::snprintf(model->job_error, sizeof model->job_error, "Could not create the memory card: %s", reason);
        return;
    }
    text_copy(model->settings.memcard_path[card], sizeof model->settings.memcard_path[card], path);
    launcher_memcard_probe(model, card);
    // The created mark makes launcher_memcard_blocks report an empty card rather than the sample
    // picture when the probe gave no result.
    model->memcard_created[card] = 1;
}

void launcher_memcard_toggle(launcher_model* model, int card) {
    if (!valid_card(model, card)) return;
    // Enabling a card is independent of its path and does not trigger a probe.
    model->settings.memcard_enabled[card] = !model->settings.memcard_enabled[card];
}
