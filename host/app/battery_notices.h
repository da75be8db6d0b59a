// What the player learns about battery saves: during play a toast, at exit
// (when that run's progress would be lost) the error box; the file and the
// reason always go to the log.
#pragma once

// The start-up load of the battery RAM; a save.srm that no image may take
// while its owner record cannot be read is shown in a toast.
void battery_load();
// The quiet-time battery save of the main loop, with its toast.
void battery_poll(double now_seconds);
// The exit's battery save: written only when the game changed its battery
// RAM; a failure shows the error box before the program ends.
void battery_save_at_exit();
