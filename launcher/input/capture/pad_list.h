// The connected gamepads as the binding capture and the pad assignment see
// them: instance id, GUID text and name, the buttons held and whether a pad
// is idle. By default the launcher's gamepad table answers; a test can put
// its own source in place.
#pragma once
#include <cstdint>

struct binds_pad {
    int32_t instance_id;
    char guid[40];  // SDL joystick GUID text
    char name[64];
};

struct binds_pad_source {
    // Fills up to max pads in list order; returns how many.
    int (*list)(binds_pad* pads, int max);
    // Bit b set for each SDL gamepad button b held on the pad.
    uint32_t (*buttons_down)(int32_t instance_id);
    // No button held and every axis inside the capture threshold.
    bool (*idle)(int32_t instance_id);
    // 1 with the gyro reading when the pad reports gyro data, else 0.
    int (*gyro)(int32_t instance_id, float* reading);
};

// null restores the launcher's gamepad table.
void binds_set_pad_source(const binds_pad_source* source);
const binds_pad_source& binds_pads();
