// A path longer than the buffer meant to hold it is refused whole: cut, it
// would name another file. The host's selection, the launcher's and its
// pickers say so in one line.
#pragma once
#include <cstddef>

// "[launcher] a <kind>'s path longer than <limit> characters is not
// selected: '<path>'" on standard error.
void tell_path_too_long(const char* kind, const char* path, size_t limit);
