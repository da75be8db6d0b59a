// The launch record the launcher leaves for the host's restart path.
#include "launcher/shell/window/launch_record.h"

#include <mutex>
#include <string>

#include "launcher/core/launcher_text.h"

namespace {
std::mutex record_lock;
std::string pending_launch_record;
}  // namespace

int dvl_take_launch_record(char* buffer, size_t size) {
    std::lock_guard<std::mutex> hold(record_lock);
    if (buffer == nullptr || size == 0 || pending_launch_record.empty()) return 0;
    text_copy(buffer, size, pending_launch_record.c_str());
    pending_launch_record.clear();  // taken once
    return 1;
}

void dvl_set_launch_record(const char* path) {
    std::lock_guard<std::mutex> hold(record_lock);
    pending_launch_record = path != nullptr ? path : "";
}
