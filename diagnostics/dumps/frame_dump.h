// Pictures and per-frame state out of a running game: the frame-picture
// switches (OSTREL_FRAME_BMP*) and the --framedump folder. Both only read
// the frame and the machine.
#pragma once
#include <cstdint>
#include <string>

struct ppu;

// Copies the host frame (rows source_pitch bytes apart) into the
// destination row by row, then takes the pictures the switches ask for.
void frame_bmp_hook(uint32_t* destination, int destination_pitch, const uint32_t* source, int source_pitch,
                    int width, int height);

// --framedump <dir>: work RAM with its CRC-32 every frame in the range;
// with OSTREL_FRAMEDUMP_PIXELS=1 also the picture, and with
// OSTREL_FRAMEDUMP_VIDEO=1 VRAM, CGRAM and PPU registers. The folder is made
// when it does not exist. False, with the reason in *problem and nothing
// started, when the path names something else (a file, a FIFO: left as it
// is, never opened) or the folder cannot be made.
bool framedump_init(const char* folder, std::string* problem);
void framedump_wram_frame(uint32_t frame, const uint8_t* wram);
void framedump_frame_bmp(uint32_t frame, const uint32_t* pixels, int pitch, int width, int height);
void framedump_video_frame(uint32_t frame, const ppu* unit);

// Test seam: forgets the switches and the folder, as at start.
void frame_dump_reset();
