/*
 * Holds the launcher's section table and pak table and the lookups over them. section_find returns
 * a section for a page only when its name is both in the page's list and in the table, and its
 * visibility test passes. pak_kind_for_slot maps a slot's pak state to a pak row; pak_slot_drawn,
 * used by tpak_visible and draw_pak_panels, checks that the row has a draw function.
 */
#include "launcher/shell/sections/section_table.h"

#include <cstring>

#include "launcher/core/bios/launcher_bios.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/media/removable_media.h"
#include "launcher/core/options/option_rows.h"
#include "launcher/input/pages/controller_page.h"
#include "launcher/shell/sections/home_sections.h"
#include "launcher/shell/sections/pak_panels.h"
#include "launcher/shell/sections/settings_section_frames.h"

namespace {

bool identity_visible(const launcher_model* model) { return model->identity_section != 0; }

bool save_visible(const launcher_model* model) {
    if (!model->profile) return false;
    const uint32_t kind = model->profile->save_section;
    // Kind 2 always shows, kind 1 shows only with a save path, and any other kind, or no profile,
    // hides the section.
    return kind == 2 || (kind == 1 && model->has_save_path);
}

// Shown only when controller paks are on and at least one slot has a drawn pak row.
bool tpak_visible(const launcher_model* model) {
    if (!model->controller_paks) return false;
    const int slots = launcher_pak_count(model);
    for (int i = 0; i < slots; ++i)
        if (pak_slot_drawn(model, i)) return true;
    return false;
}

bool input_visible(const launcher_model* model) {
    return launcher_multitap_offered(model) || launcher_multitap_analog_offered(model) ||
           launcher_stylus_offered(model);
}

bool system_visible(const launcher_model* model) { return launcher_bios_selectable(model); }

bool solar_visible(const launcher_model* model) { return model->solar_feature != 0; }

}  // namespace

// Each row gives a section's name, page, column, visibility test and draw function; the null-name
// row ends every scan.
const launcher_section launcher_section_table[13] = {
    {"game", 0, 0, nullptr, draw_game_section_row},
    {"controller", 0, 1, nullptr, draw_controller_section},
    {"identity", 0, 1, identity_visible, draw_identity_section},
    {"save", 0, 2, save_visible, draw_save_section},
    {"tpak", 0, 1, tpak_visible, draw_pak_panels},
    {"video", 1, 0, nullptr, draw_video_frame},
    {"audio", 1, 1, nullptr, draw_audio_frame},
    {"input", 1, 1, input_visible, draw_input_frame},
    {"system", 1, 1, system_visible, draw_system_frame},
    {"solar", 1, 1, solar_visible, draw_solar_frame},
    {"hotkeys", 1, 2, nullptr, draw_hotkeys_frame},
    {"controller_config", 2, 2, nullptr, draw_controller_config},
    {nullptr, 0, 0, nullptr, nullptr},
};

const launcher_section* section_find(const char* const* list, const char* name, const launcher_model* model) {
    if (!list || !name || !model) return nullptr;
    bool listed = false;
    // Example: with the list {"game", "save"}, "tpak" gives null even though the table has it.
    for (const char* const* entry = list; *entry; ++entry)
        if (std::strcmp(*entry, name) == 0) {
            listed = true;
            break;
        }
    if (!listed) return nullptr;
    for (const launcher_section* row = launcher_section_table; row->name; ++row) {
        if (std::strcmp(row->name, name) != 0) continue;
        // The first row of that name decides: when its test fails, null is returned without
        // looking further.
        return !row->visible || row->visible(model) ? row : nullptr;
    }
    return nullptr;
}

const launcher_pak_kind launcher_pak_table[2] = {
    {0, "None", nullptr},
    {1, "Transfer Pak", draw_transfer_pak_panel},
};

const launcher_pak_kind* pak_kind_for_slot(const launcher_model* model, int slot) {
    // Any non-zero pak state selects kind 1, the Transfer Pak row.
    const int kind = launcher_pak_state(model, slot) ? 1 : 0;
    for (const launcher_pak_kind& row : launcher_pak_table)
        if (row.kind == kind) return &row;
    return nullptr;
}

bool pak_slot_drawn(const launcher_model* model, int slot) {
    const launcher_pak_kind* row = pak_kind_for_slot(model, slot);
    // The None row has no draw function, so slots whose state is off are not drawn.
    return row && row->draw;
}
