// The launcher opened over a running game: the guest is frozen and the
// window hidden while it runs; settings a running game can take apply at
// once, the others by saving a resume state and restarting the program.
#pragma once

// Runs the launcher between frames; clears *running (with the reason) when
// the player quit or a restart is needed.
void ingame_launcher_run(int* running, const char** reason);
// Whether the shutdown must start the program again, and that restart.
int ingame_restart_requested();
int ingame_launcher_relaunch();
