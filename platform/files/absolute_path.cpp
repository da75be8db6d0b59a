#include "platform/files/absolute_path.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

bool platform_absolute_path(const char* path, char* out, size_t size) {
    if (!path || !*path || !out || size == 0) return false;
    int n;
    if (path[0] == '/') {
        n = snprintf(out, size, "%s", path);
    } else {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return false;
        const bool slash = cwd[0] == '/' && cwd[1] == 0;  // the root folder
        n = snprintf(out, size, slash ? "%s%s" : "%s/%s", cwd, path);
    }
    return n > 0 && size_t(n) < size;
}
