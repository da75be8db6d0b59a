// Two fake pads for a test's pad source: instance 7 ("guid7", "Pad Seven")
// and 9 ("guid9", "Pad Nine").
#pragma once
#include "launcher/input/capture/pad_list.h"

inline int list_two_fake_pads(binds_pad* pads, int max) {
    const binds_pad all[2] = {{7, "guid7", "Pad Seven"}, {9, "guid9", "Pad Nine"}};
    int n = max < 2 ? max : 2;
    for (int i = 0; i < n; i++) pads[i] = all[i];
    return n;
}
