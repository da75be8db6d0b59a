/*
 * Two independent outputs share this file. frame_bmp_hook copies each host frame into its
 * destination, then, from environment switches read on its first call, writes pictures either to
 * one fixed path or as a numbered series into a folder. framedump_init checks or makes a folder,
 * reads the range and extra switches, and installs framedump_wram_frame as frame_wram_hook; after
 * that the framedump_* calls write per-frame files named by frame_file when the frame lies in
 * range. Write failures of both go through write_file, which tells only the first;
 * frame_dump_reset returns all of this to its starting state.
 */
#include "diagnostics/dumps/frame_dump.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "diagnostics/dumps/bmp_file.h"
#include "platform/env.h"
#include "platform/files/file_replace.h"
#include "platform/files/write_told.h"
#include "ppu/ppu.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/hash.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/snes_system.h"

namespace {

// next is the next series frame to write, -1 when no series runs; calls counts hook calls once the
// switches asked for any picture.
struct picture_switches {
    bool read = false;
    std::string single_path;  // OSTREL_FRAME_BMP
    int32_t single_frame = -1;
    bool single_taken = false;
    std::string folder;  // OSTREL_FRAME_BMP_DIR
    int32_t next = -1;
    int32_t end = INT_MAX;
    int32_t step = 60;
    uint32_t calls = 0;
};

// first and last bound the frames written, both inclusive; on turns true only once framedump_init
// has checked the folder.
struct framedump_state {
    bool on = false;
    std::string folder;
    uint32_t first = 0;
    uint32_t last = 0xFFFFFFFFu;
    bool pixels = false;
    int video = -1;  // OSTREL_FRAMEDUMP_VIDEO, read on first use
};

picture_switches pictures;
framedump_state dump;

// Base 10; text that is not a number gives 0, not the fallback.
int32_t env_int(const char* name, int32_t fallback) {
    const char* v = platform_getenv(name);
    return v != nullptr && v[0] != '\0' ? int32_t(std::strtol(v, nullptr, 10)) : fallback;
}

// Base 0, so 0x100 is read as hex and a leading 0 as octal.
uint32_t env_unsigned(const char* name, uint32_t fallback) {
    const char* v = platform_getenv(name);
    return v != nullptr && v[0] != '\0' ? uint32_t(std::strtoul(v, nullptr, 0)) : fallback;
}

void read_picture_switches() {
    pictures.read = true;
    const char* single = platform_getenv("OSTREL_FRAME_BMP");
    if (single != nullptr) pictures.single_path = single;
    pictures.single_frame = env_int("OSTREL_FRAME_BMP_FRAME", -1);
    const char* folder = platform_getenv("OSTREL_FRAME_BMP_DIR");
    if (folder == nullptr || folder[0] == '\0') return;
    pictures.folder = folder;
    pictures.next = env_int("OSTREL_FRAME_BMP_START", 0);
    pictures.end = env_int("OSTREL_FRAME_BMP_END", INT_MAX);
    pictures.step = env_int("OSTREL_FRAME_BMP_STEP", 60);
    // A step of zero or less would leave the series loop in frame_bmp_hook never advancing, so it
    // falls back to 60.
    if (pictures.step <= 0) pictures.step = 60;
}

// A failure comes again at every frame (a full disk, a folder gone): the
// first is told.
bool write_failure_told = false;

void write_file(const std::string& path, const void* data, size_t size) {
    std::string error;
    if (!platform_replace_file(path, data, size, false, &error))
        platform_tell_not_written_once(&write_failure_told, path, error);
}

void write_picture(const std::string& path, const uint32_t* pixels, int pitch, int width, int height) {
    const std::string bytes = bmp_bgrx_top_down(pixels, pitch, width, height);
    write_file(path, bytes.data(), bytes.size());
}

bool in_range(uint32_t frame) { return dump.on && frame >= dump.first && frame <= dump.last; }

std::string frame_file(uint32_t frame, const char* suffix) {
    char name[64];
    std::snprintf(name, sizeof name, "/frame_%06u%s", frame, suffix);
    return dump.folder + name;
}

}  // namespace

void frame_bmp_hook(uint32_t* destination, int destination_pitch, const uint32_t* source, int source_pitch,
                    int width, int height) {
    if (destination == nullptr || source == nullptr || width < 1 || height < 1) return;
    for (int y = 0; y < height; y++) {
        std::memcpy(reinterpret_cast<uint8_t*>(destination) + size_t(y) * size_t(destination_pitch),
                    reinterpret_cast<const uint8_t*>(source) + size_t(y) * size_t(source_pitch), size_t(width) * 4);
    }
    if (!pictures.read) read_picture_switches();
    // With no single path and no folder series nothing more is done, and calls is not counted.
    if (pictures.single_path.empty() && pictures.next < 0) return;
    pictures.calls += 1;
    const int64_t frame = frame_counter;
    if (!pictures.single_path.empty()) {
        if (pictures.single_frame < 0) {
            // Without a frame number the single picture is rewritten on every 60th hook call.
            if (pictures.calls % 60 == 0) write_picture(pictures.single_path, source, source_pitch, width, height);
        } else if (!pictures.single_taken && frame >= pictures.single_frame) {
            write_picture(pictures.single_path, source, source_pitch, width, height);
            pictures.single_taken = true;
        }
    }
    // Frames skipped since the last call each get the current picture.
    while (pictures.next >= 0 && pictures.next <= pictures.end && frame >= pictures.next) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%06d.bmp", int(pictures.next));
        write_picture(pictures.folder + name, source, source_pitch, width, height);
        // When adding the step would pass INT_MAX the series ends with next at -1 instead of
        // wrapping negative.
        if (pictures.next > INT_MAX - pictures.step) {
            pictures.next = -1;
            break;
        }
        // Example: start 0, step 60, a first call at frame 130 writes frame_000000, frame_000060
        // and frame_000120, all the same picture, and leaves next at 180.
        pictures.next += pictures.step;
    }
}

bool framedump_init(const char* folder, std::string* problem) {
    if (folder == nullptr || folder[0] == '\0') {
        *problem = "no folder named";
        return false;
    }
    // The path is cut to 511 bytes and trailing slashes are dropped, keeping a lone /, so
    // frame_file can add its own /.
    std::string path(folder, std::min<size_t>(std::strlen(folder), 511));
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Only the kind of what is there is looked at: a FIFO is never opened.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // status with an error_code neither throws nor opens the path; a missing path gives a status
    // that does not exist.
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
        *problem = "'" + path + "' is not a folder";
        return false;
    }
    // create_directory makes only the last component, so a missing parent ends here with its
    // message.
    if (!std::filesystem::exists(status) && !std::filesystem::create_directory(path, error)) {
        *problem = "cannot make the folder '" + path + "': " + error.message();
        return false;
    }
    const char* pixels = platform_getenv("OSTREL_FRAMEDUMP_PIXELS");
    dump.pixels = pixels != nullptr && std::strcmp(pixels, "1") == 0;
    dump.folder = path;
    dump.first = env_unsigned("OSTREL_FRAMEDUMP_START", 0);
    dump.last = env_unsigned("OSTREL_FRAMEDUMP_END", 0xFFFFFFFFu);
    // State is set only after every check passed, so a failed init leaves dumps off and the hook
    // untouched.
    dump.on = true;
    frame_wram_hook = framedump_wram_frame;
    std::fprintf(stderr, "framedump: writing to '%s' frames %u..%u\n", dump.folder.c_str(), dump.first, dump.last);
    return true;
}

void framedump_wram_frame(uint32_t frame, const uint8_t* wram_bytes) {
    if (!in_range(frame) || wram_bytes == nullptr) return;
    char text[128];
    const int length = std::snprintf(text, sizeof text,
                                     "{\n  \"frame\": %u,\n  \"wram_size\": %u,\n  \"crc32_wram\": \"0x%08X\"\n}\n",
                                     frame, 131072u, crc32(wram_bytes, 131072));
    // The summary JSON and the raw 131,072 bytes go to two files named from the same frame, e.g.
    // frame_000042.json and frame_000042_wram.bin.
    write_file(frame_file(frame, ".json"), text, size_t(length));
    write_file(frame_file(frame, "_wram.bin"), wram_bytes, 131072);
}

void framedump_frame_bmp(uint32_t frame, const uint32_t* pixels, int pitch, int width, int height) {
    if (!dump.pixels || !in_range(frame) || pixels == nullptr) return;
    // Limits of 16384 keep width * 4 and the row arithmetic in range; a pitch under width * 4
    // would make rows overlap.
    if (width < 1 || width > 16384 || height < 1 || height > 16384 || pitch < width * 4) return;
    write_picture(frame_file(frame, ".bmp"), pixels, pitch, width, height);
}

void framedump_video_frame(uint32_t frame, const ppu* unit) {
    if (!dump.pixels || unit == nullptr || !in_range(frame)) return;
    // The video switch is read once, on the first in-range use: -1 means unread, then it holds 0
    // or 1.
    if (dump.video < 0) {
        const char* video = platform_getenv("OSTREL_FRAMEDUMP_VIDEO");
        dump.video = video != nullptr && std::strcmp(video, "1") == 0;
    }
    if (!dump.video) return;
    // Each 16-bit word is stored low byte first, so the file is twice ppu_vram_words bytes.
    std::string vram(ppu_vram_words * 2, '\0');
    for (uint32_t i = 0; i < ppu_vram_words; i++) {
        vram[2 * i] = char(unit->vram[i] & 0xFF);
        vram[2 * i + 1] = char(unit->vram[i] >> 8);
    }
    write_file(frame_file(frame, "_vram.bin"), vram.data(), vram.size());
    std::string cgram(ppu_cgram_words * 2, '\0');
    for (uint32_t i = 0; i < ppu_cgram_words; i++) {
        cgram[2 * i] = char(unit->cgram[i] & 0xFF);
        cgram[2 * i + 1] = char(unit->cgram[i] >> 8);
    }
    write_file(frame_file(frame, "_cgram.bin"), cgram.data(), cgram.size());
    const ppu_regs& r = unit->regs;
    char text[768];
    const int length = std::snprintf(
        text, sizeof text,
        "{\"frame\":%u,\"bgmode\":%u,\"bg_tile_address\":%u,\"bg_maps\":[%u,%u,%u,%u],\"hscroll\":[%u,%u,%u,%u],"
        "\"vscroll\":[%u,%u,%u,%u],\"screen_enabled\":[%u,%u],\"screen_windowed\":[%u,%u],\"cgadsub\":%u,"
        "\"cgwsel\":%u,\"fixed_color\":%u,\"windowsel\":%u,\"window_positions\":[%u,%u,%u,%u]}\n",
        frame, r.bgmode, r.bgnba, r.bgsc[0], r.bgsc[1], r.bgsc[2], r.bgsc[3], r.hofs[0], r.hofs[1], r.hofs[2],
        r.hofs[3], r.vofs[0], r.vofs[1], r.vofs[2], r.vofs[3], r.tm, r.ts, r.tmw, r.tsw, r.cgadsub, r.cgwsel,
        r.fixed_colour, r.window_select, r.wh[0], r.wh[1], r.wh[2], r.wh[3]);
    write_file(frame_file(frame, "_ppu.json"), text, size_t(length));
}

void frame_dump_reset() {
    pictures = picture_switches{};
    dump = framedump_state{};
    write_failure_told = false;
    // The hook is cleared only when it is still this file's, so a hook installed by other code
    // stays.
    if (frame_wram_hook == framedump_wram_frame) frame_wram_hook = nullptr;
}
