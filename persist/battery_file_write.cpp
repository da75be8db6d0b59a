// Writing a battery file.
#include "persist/battery_file_write.h"

#include <cstdio>

#include "persist/battery_file_choice.h"
#include "persist/battery_owner.h"
#include "platform/files/file_replace.h"
#include "platform/files/file_status.h"

namespace {

constexpr int set_aside_names = 1000;

}  // namespace

bool battery_file_publish(const std::string& path, const void* data, size_t size, std::string* error,
                          std::string* warning) {
    if (data == nullptr && size != 0) {
        *error = "no data for " + path;
    } else if (platform_replace_file(path, data, size, true, error, warning)) {
        return true;
    }
    std::fprintf(stderr, "Unable to write %s (%s)\n", path.c_str(), error->c_str());
    return false;
}

battery_file_written battery_file_write(const char* saves_folder, const std::string& path,
                                        const uint8_t image_sha256[32], const void* data, size_t size) {
    battery_file_written result;
    const bool new_owner = path == shared_battery_path(saves_folder) &&
                           battery_owner_of(path, image_sha256) != battery_owner::this_image;
    if (new_owner && !battery_owner_record(path, image_sha256, &result.owner_problem))
        std::fprintf(stderr, "[saves] Unable to record the owner of %s (%s)\n", path.c_str(),
                     result.owner_problem.c_str());
    result.written = battery_file_publish(path, data, size, &result.error, &result.warning);
    if (!result.written && new_owner && result.owner_problem.empty()) platform_remove_file(battery_owner_path(path));
    return result;
}

bool battery_file_set_aside(const std::string& path, std::string* kept_as) {
    for (int n = 0; n < set_aside_names; n++) {
        const std::string target = path + (n == 0 ? ".bad" : ".bad" + std::to_string(n));
        if (platform_name_taken(target.c_str())) continue;
        if (std::rename(path.c_str(), target.c_str()) != 0) break;
        std::fprintf(stderr, "[saves] kept the unloaded %s as %s\n", path.c_str(), target.c_str());
        if (kept_as != nullptr) *kept_as = target;
        return true;
    }
    std::fprintf(stderr, "Unable to keep %s aside; it is left in place\n", path.c_str());
    return false;
}
