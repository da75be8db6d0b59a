// Finds a built-in console profile by its id.
#pragma once
#include <cstring>

#include "launcher/core/system_profile.h"

// The built-in profile with this id, or null when there is none.
inline const system_profile* profile_by_id(const char* id) {
    for (const system_profile* p : system_profiles_all)
        if (std::strcmp(p->id, id) == 0) return p;
    return nullptr;
}
