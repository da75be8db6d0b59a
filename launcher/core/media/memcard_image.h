// A blank, formatted PlayStation memory card image: 16 blocks of 8,192
// bytes; block 0 holds the header frame, 15 free directory frames, 20
// broken-sector frames and a copy of the header in frame 63.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t memcard_image_size = 131072;
constexpr size_t memcard_frame_size = 128;

// Formats the image in place.
void memcard_format(uint8_t image[memcard_image_size]);
// Exclusive or of the frame's bytes 0 to 126 (its byte 127 holds it).
uint8_t memcard_frame_xor(const uint8_t frame[memcard_frame_size]);
// Creates a new blank card file (owner read and write). An existing file is
// never touched, and a failed write leaves no file. 0 written, -1 failed
// (the reason in *error when given).
int memcard_create_blank(const char* path, char* error = nullptr, size_t error_size = 0);
