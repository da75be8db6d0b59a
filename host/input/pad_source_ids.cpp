// Minimal form until the gamepad slots are built: only the preferred-device
// table the launcher bridge fills.
#include "host/input/pad_source_ids.h"

int32_t pad_source_ids[host_max_players] = {};
