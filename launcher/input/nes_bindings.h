// The NES binding file's Zapper flags. The NES binding files are not built
// yet: this form keeps the entry point and writes nothing.
#pragma once

// Records the mouse-as-Zapper and crosshair flags in the binding file.
void nes_zapper_set(const char* path, int mouse, int crosshair);
