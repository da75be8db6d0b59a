// Whether the coverage capture records: the game's default, the coverage
// mod's request, config.ini, the environment and the command line, each
// later source overriding the earlier.
#pragma once
#include <cstdint>

#include "runtime/hooks/coverage_hooks.h"

// Every evaluation updates the machine's tier2_capture_on, the decision as
// the hot paths read it. Everything else asks tier2_enabled().

// Stores the launch-time options (expose the coverage mod; config.ini and
// command-line capture values, -1 when not given) and re-evaluates.
void tier2_set_launch(int expose, int config_value, int launch_value);
void tier2_set_game_default(int flag);
void tier2_set_mod_request(int flag);
// Evaluates once if never evaluated; 1 when capture is on.
int tier2_enabled();
// "default", "mod", "config", "environment", "journal environment" or "launch".
const char* tier2_source();
// Whether the built-in coverage package is shown to the user.
int tier2_launch_flag();
void tier2_refresh_enabled();

// Test seam: forgets every setting and the environment read, as at start.
void tier2_switch_reset();
