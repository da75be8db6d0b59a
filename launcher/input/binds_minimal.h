// The launcher gamepads until they land (they replace this file): no
// gamepad is opened.
#pragma once

int pads_open_all(int gyro_feature);
void pads_close_all();
