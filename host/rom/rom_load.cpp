/*
 * Reads a named ROM file whole into a byte vector. Each failure becomes a short reason for
 * rom_load_error_text, and the size rules are those of rom_image_size_refusal.
 */
#include "host/rom/rom_load.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "host/rom/rom_image_size.h"
#include "platform/files/regular_file.h"

namespace {

bool refuse(std::vector<uint8_t>* bytes, std::string* reason, const std::string& text) {
    // Empties bytes on every failure, so a caller never sees a partial image.
    bytes->clear();
    *reason = text;
    return false;
}

std::string system_reason(int error) { return std::generic_category().message(error); }

}  // namespace

bool rom_load_file(const char* path, std::vector<uint8_t>* bytes, std::string* reason) {
    bytes->clear();
    if (path == nullptr || path[0] == '\0') return refuse(bytes, reason, "no file was named");
    // Opened once, as it is: a FIFO put in the file's place is refused, never waited on.
    std::FILE* file = platform_open_regular_file(path, UINT64_MAX);
    if (file == nullptr) {
        if (errno == EISDIR) return refuse(bytes, reason, "it is a folder, not a file");
        if (errno == EINVAL) return refuse(bytes, reason, "it is not a regular file");
        return refuse(bytes, reason, system_reason(errno));
    }
    uint8_t chunk[65536];
    size_t got = 0;
    // Cleared so that an errno left by earlier calls is not reported as a read error. EIO is used
    // when ferror is set but errno is not.
    errno = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes->insert(bytes->end(), chunk, chunk + got);
        // Stops once past the maximum, so a huge file is never read whole; the size check then
        // gives the too-large reason.
        if (bytes->size() > rom_image_max_size) break;
    }
    const int read_error = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(file);
    if (read_error != 0) return refuse(bytes, reason, system_reason(read_error));
    // Runs after the read because the count of bytes actually read decides the refusal, not the
    // size a directory entry reports.
    const std::string size_refusal = rom_image_size_refusal(bytes->size());
    if (!size_refusal.empty()) return refuse(bytes, reason, size_refusal);
    return true;
}

std::string rom_load_error_text(const char* path, const std::string& reason) {
    return "unable to load rom '" + std::string(path != nullptr ? path : "") + "': " + reason;
}
