#include "src/gen/bank00/table_callee.h"

#include "src/gen/compiled_entry_table.h"

compiled_body_fn table_callee(uint32_t pc24, uint32_t variant) {
    uint32_t low = 0;
    uint32_t high = compiled_entry_count;
    while (low < high) {
        const uint32_t mid = (low + high) / 2;
        if (compiled_entry_table[mid].pc24 < pc24) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    if (low == compiled_entry_count || compiled_entry_table[low].pc24 != pc24 || variant > 3) return nullptr;
    return compiled_entry_table[low].bodies[variant];
}
