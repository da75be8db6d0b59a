// Records every CPU-bus write while installed, one entry per byte, so runs
// that write a word as one access or as two bytes compare alike.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "runtime/bus/bus.h"

struct bus_trace_entry {
    uint32_t address;  // bank << 16 | address
    uint8_t value;
    bool operator==(const bus_trace_entry&) const = default;
};

inline std::vector<bus_trace_entry>& bus_trace_entries() {
    static std::vector<bus_trace_entry> entries;
    return entries;
}

// Called with each traced write before it takes effect, when set.
inline bus_trace_fn bus_trace_observer = nullptr;

inline void bus_trace_record(uint8_t bank, uint16_t address, uint16_t value, int width) {
    if (bus_trace_observer != nullptr) bus_trace_observer(bank, address, value, width);
    bus_trace_entries().push_back({uint32_t(bank) << 16 | address, uint8_t(value)});
    if (width == 2) bus_trace_entries().push_back({uint32_t(bank) << 16 | uint16_t(address + 1), uint8_t(value >> 8)});
}

inline void bus_trace_start() {
    bus_trace_entries().clear();
    bus_trace_hook = bus_trace_record;
}

// Stops recording; the writes ordered by address, each address keeping the
// order of its own writes.
inline std::vector<bus_trace_entry> bus_trace_stop() {
    bus_trace_hook = nullptr;
    std::vector<bus_trace_entry> writes = bus_trace_entries();
    std::stable_sort(writes.begin(), writes.end(),
                     [](const bus_trace_entry& a, const bus_trace_entry& b) { return a.address < b.address; });
    return writes;
}
