// The program the launcher's restart action should start next.
#pragma once
#include <cstddef>

// 1 and the pending record (cut to size) when one is pending, which clears
// it; else 0.
int dvl_take_launch_record(char* buffer, size_t size);
// Sets the pending record; null or empty clears it.
void dvl_set_launch_record(const char* path);
