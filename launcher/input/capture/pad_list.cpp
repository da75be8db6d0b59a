/*
 * Adapts the launcher's gamepad table to binds_pad_source, a table of function pointers that read
 * launcher_pads and the pads_* queries. binds_pads hands out whichever source is current, and
 * binds_set_pad_source swaps it. Instance ids are cast between the table's unsigned ids and the
 * signed ids used here.
 */
#include "launcher/input/capture/pad_list.h"

#include "launcher/input/store/text_file.h"
#include "launcher/shell/pads/launcher_pads.h"

namespace {

// The launcher's gamepad table from the frame loop's last poll.
int table_list(binds_pad* pads, int max) {
    int count = 0;
    // Pads past max are dropped; GUID and name are copied into the fixed buffers with text_copy.
    for (int i = 0; i < launcher_pads.count && count < max; i++) {
        const pad_info& info = launcher_pads.pads[i];
        binds_pad& pad = pads[count++];
        pad.instance_id = static_cast<int32_t>(info.instance_id);
        text_copy(pad.guid, sizeof pad.guid, info.guid);
        text_copy(pad.name, sizeof pad.name, info.name);
    }
    return count;
}

uint32_t table_buttons_down(int32_t instance_id) { return pads_buttons_down(static_cast<uint32_t>(instance_id)); }

bool table_idle(int32_t instance_id) { return pads_idle(static_cast<uint32_t>(instance_id)); }

// Returns 0 for a pad that is absent or has no valid gyro reading; reading may be null.
int table_gyro(int32_t instance_id, float* reading) {
    for (int i = 0; i < launcher_pads.count; i++) {
        const pad_info& info = launcher_pads.pads[i];
        if (static_cast<int32_t>(info.instance_id) != instance_id || !info.gyro_valid) continue;
        if (reading) *reading = info.gyro;
        return 1;
    }
    return 0;
}

const binds_pad_source table_source = {table_list, table_buttons_down, table_idle, table_gyro};
const binds_pad_source* current = &table_source;

}  // namespace

void binds_set_pad_source(const binds_pad_source* source) { current = source ? source : &table_source; }

const binds_pad_source& binds_pads() { return *current; }
