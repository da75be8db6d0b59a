// A setting changed in play while config.ini is another program's: the
// change holds for this run only, and the player is told at each change.
#pragma once

// Once per main-loop pass: when a setting changed since the last pass and
// the settings are not kept, shows a toast (and says so in the log the
// first time) and forgets the change, so the exit writes nothing.
void settings_not_kept_poll();
