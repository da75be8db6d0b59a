/*
 * Builds a formatted memory card image in memory and publishes it as a new file. memcard_format
 * fills the header frame and then the frame ranges 1–15, 16–35 and 36–62, closing each written
 * frame with an XOR checksum in its last byte. memcard_create_blank formats a buffer and passes it
 * to the platform publisher.
 */
#include "launcher/core/media/memcard_image.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/file_replace.h"

namespace {

// Any change to a frame after sealing needs a new seal.
void seal(uint8_t* frame) { frame[127] = memcard_frame_xor(frame); }

}  // namespace

uint8_t memcard_frame_xor(const uint8_t frame[memcard_frame_size]) {
    uint8_t value = 0;
    // Skips the last byte, so a sealed frame XORs to zero over all its bytes.
    for (size_t i = 0; i < memcard_frame_size - 1; i++) value ^= frame[i];
    return value;
}

void memcard_format(uint8_t image[memcard_image_size]) {
    // Frames 1 onward start as 0xFF. The loops and the zeroing below then overwrite frames 1–62.
    std::memset(image + memcard_frame_size, 0xFF, memcard_image_size - memcard_frame_size);
    uint8_t* frame = image;
    std::memset(frame, 0, memcard_frame_size);
    frame[0] = 'M';
    frame[1] = 'C';
    seal(frame);
    for (int i = 1; i <= 15; i++) {
        frame = image + i * memcard_frame_size;
        std::memset(frame, 0, memcard_frame_size);
        frame[0] = 0xA0;
        frame[8] = frame[9] = 0xFF;
        seal(frame);
    }
    for (int i = 16; i <= 35; i++) {
        frame = image + i * memcard_frame_size;
        std::memset(frame, 0, memcard_frame_size);
        std::memset(frame, 0xFF, 4);
        frame[8] = frame[9] = 0xFF;
        seal(frame);
    }
    std::memset(image + 36 * memcard_frame_size, 0, 27 * memcard_frame_size);
    // Frame 63 repeats the sealed header frame.
    std::memcpy(image + 63 * memcard_frame_size, image, memcard_frame_size);
}

int memcard_create_blank(const char* path, char* error, size_t error_size) {
    // Cleared first, so error is empty on success and on a missing path.
    if (error && error_size) error[0] = 0;
    if (!path || !path[0]) return -1;
    std::vector<uint8_t> image(memcard_image_size);
    memcard_format(image.data());
    std::string reason;
    if (platform_publish_new_file(path, image.data(), image.size(), 0600, &reason)) return 0;
    // The publisher's reason text is copied and truncated to error_size.
    if (error && error_size) std::snprintf(error, error_size, "%s", reason.c_str());
    return -1;
}
