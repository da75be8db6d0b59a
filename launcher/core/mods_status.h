// The mods status line: how every mods view reports a failed provider call.
#pragma once

struct launcher_model;

// Copies the provider's last error into mods_status, or "The mod operation
// failed." when there is no error text.
void mods_status_set_error(launcher_model* model);
