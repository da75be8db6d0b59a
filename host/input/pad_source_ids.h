// Each player's preferred gamepad (SDL instance id + 1, 0 for any), chosen
// in the launcher; the gamepad slots reserve a slot for that device.
#pragma once
#include <cstdint>

#include "host/config/host_config.h"

extern int32_t pad_source_ids[host_max_players];
