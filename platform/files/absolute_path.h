// Absolute form of a path, relative ones taken from the working folder.
#pragma once
#include <cstddef>

// Writes into out the absolute form that names the file the system opens
// for path: "." and repeated separators are dropped, and ".." drops the
// name before it where that name is a folder of its own. After a link the
// system goes up from the link's target, so the link is resolved there;
// after a name that is no folder ".." stays, as the system would find
// nothing there either. Other links stay as named. A trailing separator
// stays. False when the working folder is unknown or the result does not
// fit.
bool platform_absolute_path(const char* path, char* out, size_t size);
