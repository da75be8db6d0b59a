// Writing a battery file.
#include "persist/battery_file_write.h"

#include <cstdio>

#include "persist/battery_file_choice.h"
#include "persist/battery_owner.h"
#include "persist/states/state_slot.h"
#include "platform/files/file_replace.h"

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

battery_file_written battery_file_write(const std::string& path, const uint8_t image_sha256[32], const void* data,
                                        size_t size) {
    battery_file_written result;
    const bool new_owner = path == shared_battery_path(saves_dir) &&
                           battery_owner_of(path, image_sha256) != battery_owner::this_image;
    if (new_owner && !battery_owner_record(path, image_sha256, &result.owner_problem))
        std::fprintf(stderr, "[saves] Unable to record the owner of %s (%s)\n", path.c_str(),
                     result.owner_problem.c_str());
    result.written = battery_file_publish(path, data, size, &result.error, &result.warning);
    if (!result.written && new_owner && result.owner_problem.empty()) platform_remove_file(battery_owner_path(path));
    return result;
}

bool battery_file_import(const uint8_t image_sha256[32], uint64_t battery_ram_size, const void* data, size_t size,
                         std::string* path, std::string* problem) {
    saves_dir_ensure();
    const battery_file_choice choice = choose_battery_file(saves_dir, image_sha256, battery_ram_size);
    const battery_file_written result = battery_file_write(choice.path, image_sha256, data, size);
    *path = choice.path;
    if (!result.written) *problem = result.error;
    return result.written;
}
