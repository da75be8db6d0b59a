// The provider's asynchronous error codes and the texts the player sees.
#pragma once

struct launcher_model;
struct netplay_provider;

// The text of one of the four relay codes, or null for any other code.
const char* netplay_relay_error_text(const char* code, bool relay_ready);

// Shows the pending error code once and clears it (called after np_poll by
// the browser and the room).
void netplay_show_error(launcher_model* model, const netplay_provider* np);
