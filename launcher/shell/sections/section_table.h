// The named sections the home, settings and controller pages are built
// from: which page and column each belongs to, when it shows and what draws
// it. The console's profile lists which names a page shows, in which order.
// Also the accessory-pak table that the "tpak" section draws through.
#pragma once
#include <cstdint>

struct launcher_model;
struct launcher_theme;

struct launcher_section {
    const char* name;
    int32_t page;    // 0 home, 1 settings, 2 controller
    int32_t column;  // 0, 1 or 2: the page maps it to its own columns
    bool (*visible)(const launcher_model* model);  // null: always
    void (*draw)(launcher_model* model, const launcher_theme* theme);
};

// Twelve rows, then a row with a null name.
extern const launcher_section launcher_section_table[13];

// The row of that name when the name is in the page's list (exact
// comparison), the table has it and its visible test is absent or holds.
const launcher_section* section_find(const char* const* list, const char* name, const launcher_model* model);

struct launcher_pak_kind {
    int32_t kind;  // the slot's pak state: 0 none, 1 Transfer Pak
    const char* label;
    void (*draw)(launcher_model* model, const launcher_theme* theme, int slot);  // null: nothing drawn
};

extern const launcher_pak_kind launcher_pak_table[2];

// The pak row of the slot's state, or null when the table has none.
const launcher_pak_kind* pak_kind_for_slot(const launcher_model* model, int slot);
// Whether the slot's pak row draws something.
bool pak_slot_drawn(const launcher_model* model, int slot);
