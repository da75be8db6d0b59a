/*
 * Prints one standard-error line saying that a path too long for its buffer is refused whole
 * rather than cut.
 */
#include "host/rom/path_too_long.h"

#include <cstdio>

void tell_path_too_long(const char* kind, const char* path, size_t limit) {
    std::fprintf(stderr, "[launcher] a %s's path longer than %zu characters is not selected: '%s'\n", kind, limit,
                 path ? path : "");
}
