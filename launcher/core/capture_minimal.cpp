/*
 * Nothing is ever captured: both int-returning calls give 0.
 */
#include "launcher/core/capture_minimal.h"

int launcher_capture_key(launcher_model*, int) { return 0; }

int launcher_capture_pad(launcher_model*, int) { return 0; }

void launcher_capture_hotkey(launcher_model*, int) {}
