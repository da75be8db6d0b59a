// The launcher keeps every connected gamepad open while its window is up, for
// navigation, binding and the controller pages' names and motion data.
#pragma once
#include <cstdint>

constexpr int launcher_pad_slots = 8;
constexpr int launcher_pad_buttons = 26;

// One connected pad as the last poll saw it.
struct pad_info {
    uint32_t instance_id;
    char name[64];  // "Gamepad" when the pad gives none
    char guid[40];
    int32_t gyro_valid;
    float gyro;  // the third gyroscope value
};

// Lists the connected pads into info (at most min(capacity, 8)), opens new
// ones, closes the slots of pads that went away and switches gyroscopes as
// wanted. Returns the number listed.
int pads_open_all(pad_info* info, int capacity, int gyro_wanted);

// The pad table of the frame loop's last poll (empty outside the loop); the
// binding and assist pages read it.
struct launcher_pad_list {
    pad_info pads[launcher_pad_slots];
    int count;
};
extern launcher_pad_list launcher_pads;
void pads_close_all();
// True when no slot holds the pad, or none of its buttons is down and every
// axis lies within -7,999..7,999.
bool pads_idle(uint32_t instance_id);
// Bit b set while gamepad button b is down; 0 when no slot holds the pad.
uint32_t pads_buttons_down(uint32_t instance_id);
