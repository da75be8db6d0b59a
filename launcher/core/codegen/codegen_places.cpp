// The shared folders, guarded because the update check reads them from its
// own thread.
#include "launcher/core/codegen/codegen_places.h"

#include <mutex>

namespace {
std::mutex places_lock;
codegen_places places;
}  // namespace

codegen_places codegen_current_places() {
    std::lock_guard<std::mutex> hold(places_lock);
    return places;
}

void codegen_set_places(const codegen_places& value) {
    std::lock_guard<std::mutex> hold(places_lock);
    places = value;
}
