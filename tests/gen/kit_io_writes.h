// The I/O register writes of a kit run in the order it made them: the
// picture unit's $21xx, the SA-1's $22xx, the CPU's $42xx and the DMA
// channels' $43xx, in the banks that hold the I/O window. Two runs that
// write the same values in another order (a DMA started before its
// registers are set, a register pair high byte first) differ here, where
// the writes per address alone agree.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/bus_trace.h"

inline bool kit_is_io_register(uint32_t address24) {
    if (((address24 >> 16) & 0x7F) >= 0x40) return false;
    const uint32_t page = (address24 >> 8) & 0xFF;
    return page == 0x21 || page == 0x22 || page == 0x42 || page == 0x43;
}

inline std::vector<bus_trace_entry> kit_io_writes(const std::vector<bus_trace_entry>& in_order) {
    std::vector<bus_trace_entry> io;
    for (const bus_trace_entry& w : in_order)
        if (kit_is_io_register(w.address)) io.push_back(w);
    return io;
}

// "" when both runs wrote the same registers in the same order.
inline std::string kit_io_compare(const std::vector<bus_trace_entry>& body,
                                  const std::vector<bus_trace_entry>& interp) {
    if (body == interp) return "";
    size_t at = 0;
    while (at < body.size() && at < interp.size() && body[at] == interp[at]) at++;
    auto show = [](const std::vector<bus_trace_entry>& writes, size_t i) {
        char text[16];
        if (i < writes.size())
            snprintf(text, sizeof text, "%06X=%02X", writes[i].address, writes[i].value);
        else
            snprintf(text, sizeof text, "none");
        return std::string(text);
    };
    char line[128];
    snprintf(line, sizeof line, "I/O write %zu of %zu/%zu body %s interp %s; ", at, body.size(), interp.size(),
             show(body, at).c_str(), show(interp, at).c_str());
    return line;
}
