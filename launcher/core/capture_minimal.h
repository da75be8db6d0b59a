// Binding-capture operations until the option rows land (they replace this
// file): nothing is armed.
#pragma once

struct launcher_model;

int launcher_capture_key(launcher_model* model, int input);
int launcher_capture_pad(launcher_model* model, int input);
void launcher_capture_hotkey(launcher_model* model, int index);
