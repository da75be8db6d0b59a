// The Screenshot command: a rate-limited request the OpenGL backend serves,
// and the BMP writer it uses, which never overwrites an earlier screenshot.
#pragma once
#include <cstddef>
#include <cstdint>

// Set by an accepted request with OutputMethod OpenGL (through
// gl_request_screenshot); the backend clears it when it takes the shot.
extern uint8_t screenshot_pending;

// The Screenshot command. Requests less than 0.5 s after the last accepted
// one are ignored (result 0). Without OpenGL output it prints that
// screenshots need OpenGL and writes nothing.
int screenshot_request();
// Forgets the last request time (tests).
void screenshot_request_reset();

// Writes a 32-bit BMP of width x height BGRA pixels, rows bottom-up, to a
// new file "screenshots/screenshot_<date>_<time>.bmp"; a name already taken
// gets "_2", "_3", ... before the extension. The name goes to `path`.
// Returns 1 when written; a write that fails (a full disk) leaves no file
// and standard error gives the reason.
int screenshot_write_bmp(const uint8_t* bgra, int width, int height, char* path, size_t path_size);
