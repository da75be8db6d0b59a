// The enabled mod feature that forces VSync off, shown in place of the VSync
// choice.
#pragma once

struct launcher_model;

// The first enabled feature that forces VSync off: its name, or its id when
// it has no name; null when none does. The text lives until the next call.
const char* launcher_vsync_blocking_mod(const launcher_model* model);
