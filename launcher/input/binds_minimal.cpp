#include "launcher/input/binds_minimal.h"

void launcher_binds_load(launcher_model*, const char*, const char*) {}

bool binds_capture_event(launcher_model*, const SDL_Event*) { return false; }
