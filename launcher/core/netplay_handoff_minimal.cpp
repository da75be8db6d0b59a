/*
 * Returns 0 without using any argument, so no launch is ever handed off.
 */
#include "launcher/core/netplay_handoff_minimal.h"

int netplay_launch_handoff(launcher_settings*, launcher_config*, const char*, char*, size_t, int*) { return 0; }
