/*
 * Counts the malloc and calloc calls that reach the wrappers below, and returns null for a chosen
 * run of call numbers; arming sets that run and restarts the count.
 */
#include "tests/persist/alloc_failure.h"

#include <cstddef>

extern "C" void* __real_malloc(size_t size);
extern "C" void* __real_calloc(size_t count, size_t size);

namespace {
int64_t calls, fail_first, fail_count;

bool refuse() {
    ++calls;
    // With arm(3, 2), calls 3 and 4 fail; after reset the range is empty, so no call fails.
    return calls >= fail_first && calls < fail_first + fail_count;
}
}  // namespace

void alloc_failure_arm(int64_t first, int64_t count) {
    calls = 0;
    fail_first = first;
    fail_count = count;
}

void alloc_failure_reset() { alloc_failure_arm(0, 0); }

int64_t alloc_failure_calls() { return calls; }

extern "C" void* __wrap_malloc(size_t size) { return refuse() ? nullptr : __real_malloc(size); }
extern "C" void* __wrap_calloc(size_t count, size_t size) {
    return refuse() ? nullptr : __real_calloc(count, size);
}
