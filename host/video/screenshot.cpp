/*
 * Rate-limits Screenshot requests to one per half second and passes accepted ones to the OpenGL
 * backend. That backend later hands BGRA pixels to screenshot_write_bmp. The writer builds the
 * whole BMP in memory and publishes it under a timestamped name, adding a counter suffix while
 * names are taken. Request timing lives in two namespace-scope variables, which
 * screenshot_request_reset clears.
 */
#include "host/video/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/video/gl_backend.h"
#include "host/config/host_config.h"
#include "platform/clock.h"
#include "platform/files/file_replace.h"

// Zero-initialised as a namespace-scope object, so no shot is pending at start.
uint8_t screenshot_pending;

namespace {

// Guards the first request, so it is accepted whatever the counter happens to read.
bool have_last_request;
uint64_t last_request_ticks;

// BMP fields are little-endian. put_u32 writes the low half first: 0x00012345 becomes bytes 45 23
// 01 00.
void put_u16(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
void put_u32(uint8_t* p, uint32_t v) {
    put_u16(p, v & 0xFFFF);
    put_u16(p + 2, v >> 16);
}

// The name of a screenshot taken now, the n-th (from 1) of its second.
void screenshot_name(std::time_t now, int n, char* path, size_t path_size) {
    // localtime_r fills the caller's struct instead of a shared static one.
    std::tm local{};
    localtime_r(&now, &local);
    char stem[64];
    std::snprintf(stem, sizeof stem, "screenshots/screenshot_%04d%02d%02d_%02d%02d%02d",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
    // The first shot of a second has no suffix. A second shot in the same second becomes
    // "..._2.bmp".
    if (n == 1) std::snprintf(path, path_size, "%s.bmp", stem);
    else std::snprintf(path, path_size, "%s_%d.bmp", stem, n);
}

}  // namespace

void screenshot_request_reset() { have_last_request = false; }

int screenshot_request() {
    const uint64_t now = platform_perf_counter();
    const uint64_t half_second = platform_perf_frequency() / 2;
    // A rejected request does not move last_request_ticks, so the half second counts from the last
    // accepted one. At a frequency of 10,000,000, a request 3,000,000 ticks later is ignored.
    if (have_last_request && now - last_request_ticks < half_second) return 0;
    have_last_request = true;
    last_request_ticks = now;
    // OutputMethod 2 is OpenGL. The request still counts as accepted, and restarts the half
    // second, when only the warning is printed.
    if (g_config.output_method == 2) {
        gl_request_screenshot();
    } else {
        std::fprintf(stderr, "Screenshots require OutputMethod = OpenGL in config.ini (shaders "
                             "share the same limitation).\n");
    }
    return 1;
}

int screenshot_write_bmp(const uint8_t* bgra, int width, int height, char* path,
                         size_t path_size) {
    // Null pixels, an empty image or no room for the name write nothing and report nothing.
    if (!bgra || width < 1 || height < 1 || path_size == 0) return 0;
    std::error_code ignored;
    std::filesystem::create_directories("screenshots", ignored);
    // 320x240 gives 307,200 pixel bytes and a 307,254-byte file.
    const uint32_t image_bytes = (uint32_t)width * (uint32_t)height * 4;
    // 54 = 14-byte file header + 40-byte info header. The vector is zero-filled, so compression
    // (uncompressed), resolution and palette fields stay 0.
    std::vector<uint8_t> file(54 + size_t(image_bytes));
    uint8_t* header = file.data();
    header[0] = 'B';
    header[1] = 'M';
    put_u32(header + 2, image_bytes + 54);
    put_u32(header + 10, 54);
    put_u32(header + 14, 40);
    put_u32(header + 18, (uint32_t)width);
    // A positive height declares bottom-up rows, which the input must already be in.
    put_u32(header + 22, (uint32_t)height);
    put_u16(header + 26, 1);
    put_u16(header + 28, 32);
    put_u32(header + 34, image_bytes);
    std::memcpy(file.data() + 54, bgra, image_bytes);
    // Published whole under a name nothing holds yet: an earlier screenshot
    // (or whatever else stands at a name) is never opened or replaced, and a
    // write that fails (a full disk) leaves no file.
    const std::time_t now = std::time(nullptr);
    // Starting at EEXIST enters the loop. Any other failure stops it at once, and at most 1000
    // names are tried.
    int error = EEXIST;
    for (int n = 1; n <= 1000 && error == EEXIST; ++n) {
        screenshot_name(now, n, path, path_size);
        if (platform_publish_new_file(path, file.data(), file.size(), 0644)) {
            std::printf("Screenshot saved: %s\n", path);
            return 1;
        }
        error = errno;
    }
    // path still holds the last name tried.
    std::fprintf(stderr, "Screenshot: couldn't save '%s': %s\n", path, std::strerror(error));
    return 0;
}
