// Writing a battery file.
#include "persist/battery_file_write.h"

#include <cstdio>

#include "persist/battery_file_choice.h"
#include "persist/battery_owner.h"
#include "platform/files/file_replace.h"

namespace {

// bad_name gives a name for n from 0 to 999 and "" from 1000 on, so a battery file has at most
// 1000 .bad names to choose from.
constexpr int set_aside_names = 1000;

// path.bad, path.bad1, ... path.bad999.
std::string bad_name(const std::string& path, int n) {
    if (n >= set_aside_names) return "";
    // n 0 gives path.bad and n 7 gives path.bad7; there is no path.bad0.
    return path + (n == 0 ? ".bad" : ".bad" + std::to_string(n));
}

void tell_kept_aside(const std::string& path, const std::string& kept_as) {
    std::fprintf(stderr, "[saves] kept the unloaded %s as %s\n", path.c_str(), kept_as.c_str());
}

// The bytes in place: the old file kept as .bak, or with kept_as set aside
// under a .bad name.
bool publish(const std::string& path, const void* data, size_t size, std::string* error, std::string* warning,
             std::string* kept_as) {
    bool done = false;
    // A null buffer is refused only when bytes are expected; null with size 0 goes on to the
    // write.
    if (data == nullptr && size != 0)
        *error = "no data for " + path;
    else if (kept_as != nullptr)
        done = platform_replace_setting_aside(path, data, size, bad_name, kept_as, error);
    else
        done = platform_replace_file(path, data, size, true, error, warning);
    if (!done) std::fprintf(stderr, "Unable to write %s (%s)\n", path.c_str(), error->c_str());
    // kept_as is filled only when a file was set aside, and a failed write still reports it under
    // its .bad name, as the message says.
    if (kept_as != nullptr && !kept_as->empty()) {
        if (done)
            tell_kept_aside(path, *kept_as);
        else
            std::fprintf(stderr, "[saves] the unloaded %s could not be put back; it is kept as %s\n", path.c_str(),
                         kept_as->c_str());
    }
    return done;
}

}  // namespace

bool battery_file_publish(const std::string& path, const void* data, size_t size, std::string* error,
                          std::string* warning) {
    return publish(path, data, size, error, warning, nullptr);
}

battery_file_written battery_file_write(const char* saves_folder, const std::string& path,
                                        const uint8_t image_sha256[32], const void* data, size_t size,
                                        bool set_aside) {
    battery_file_written result;
    // Only the shared save.srm gets an owner record, and only when its record does not already
    // name this image; an image's own save-<hash>.srm never gets one.
    const bool new_owner = path == shared_battery_path(saves_folder) &&
                           battery_owner_of(path, image_sha256) != battery_owner::this_image;
    // The record is written before the bytes. A record that cannot be written is printed and left
    // in owner_problem, but the bytes are still written.
    if (new_owner && !battery_owner_record(path, image_sha256, &result.owner_problem))
        std::fprintf(stderr, "[saves] Unable to record the owner of %s (%s)\n", path.c_str(),
                     result.owner_problem.c_str());
    result.written = publish(path, data, size, &result.error, &result.warning, set_aside ? &result.kept_as : nullptr);
    // The record is removed only when this call wrote it (owner_problem empty) and the bytes did
    // not land, so a failed write leaves no claim on save.srm.
    if (!result.written && new_owner && result.owner_problem.empty()) platform_remove_file(battery_owner_path(path));
    return result;
}

bool battery_file_set_aside(const std::string& path, std::string* kept_as, std::string* error) {
    // Uses the same bad_name sequence as publish's set-aside, so both pick from the same .bad
    // names.
    if (platform_set_aside(path, bad_name, kept_as, error)) {
        tell_kept_aside(path, *kept_as);
        return true;
    }
    std::fprintf(stderr, "Unable to keep %s aside (%s); it is left in place\n", path.c_str(), error->c_str());
    return false;
}
