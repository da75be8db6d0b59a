// Minimal form of the save-state slots until the save-data subsystem is
// built: every request is refused with a line on standard error.
#pragma once

// Saves (save = 1) or loads (save = 0) state slot 0..19. Returns 1 on success.
int state_slot_io(int save, int slot);
