// Environment lookup and change.
#include "platform/env.h"

#include <cstdlib>

const char* platform_getenv(const char* name) { return name != nullptr ? std::getenv(name) : nullptr; }

bool platform_env_set(const char* name) {
    const char* value = platform_getenv(name);
    return value != nullptr && value[0] != '\0';
}

// A null value removes the variable. Returns 1 on success, 0 on failure.
int platform_setenv(const char* name, const char* value) {
    if (name == nullptr || name[0] == '\0') return 0;
    int result = value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    return result == 0 ? 1 : 0;
}
