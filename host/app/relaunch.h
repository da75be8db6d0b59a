// Starting a new instance of the program (the in-game launcher's restart).
#pragma once
#include <cstddef>

// Appends one argument, quoted the way Windows programs split their command
// line back into arguments: a blank first unless at position 0, then the
// argument in double quotes with backslashes doubled where they precede a
// quote or the closing quote. Returns 0, position unchanged, when it does
// not fit (terminator included).
int append_quoted_arg(char* buffer, size_t capacity, size_t* position, const char* argument);

// Starts this executable again with the given arguments (no shell involved).
// Returns 1 when the new process started.
int relaunch_self(int count, const char* const* arguments);
