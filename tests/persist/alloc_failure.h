// Allocation failures on demand: test_persist is linked with the linker's
// --wrap for malloc and calloc, so every direct call from the code under
// test passes through here and can be counted or refused.
#pragma once
#include <cstdint>

// From now on, counts calls from 1; calls first .. first + count - 1 return
// null (count 0: none fail).
void alloc_failure_arm(int64_t first, int64_t count);
// No more failures; the count restarts.
void alloc_failure_reset();
// Calls since the last arm or reset.
int64_t alloc_failure_calls();
