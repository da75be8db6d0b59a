/*
 * Host save and load of a slot through state_slot_io. A save also stores the thumbnail the way the
 * browser's save does; any failure is shown as a HUD toast using the browser's outcome text.
 */
#include "persist/overlay/slot_hotkeys.h"

#include "persist/overlay/hud.h"
#include "persist/overlay/statemenu.h"
#include "persist/states/state_slot.h"

namespace {

void toast_outcome(statemenu_outcome outcome, int slot) {
    char text[48];
    statemenu_outcome_text(outcome, slot, text, sizeof text);
    hud_toast(text, 0);
}

}  // namespace

int slot_hotkey_save(int slot) {
    if (!state_slot_io(1, slot)) {
        toast_outcome(statemenu_save_failed, slot);
        return 0;
    }
    statemenu_store_thumb(slot);
    return 1;
}

int slot_hotkey_load(int slot) {
    if (state_slot_io(2, slot)) return 1;
    // When the file exists, the load failed; otherwise the slot is reported as empty.
    toast_outcome(statemenu_slot_exists(slot) ? statemenu_load_failed : statemenu_slot_empty, slot);
    return 0;
}
