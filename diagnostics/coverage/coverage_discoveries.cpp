// The discovery table: one row per (site, target, M/X/E, kind), found
// through an open-addressing index that is never more than half full.
#include <cstdlib>

#include "diagnostics/coverage/coverage_capture.h"
#include "diagnostics/coverage/coverage_internal.h"
#include "diagnostics/coverage/coverage_session.h"
#include "runtime/system/frame_counter.h"
#include "runtime/bridge/interp_bridge.h"

namespace {

// There are twice tier2_max_rows slots, so the index is never more than half full and every probe
// loop reaches an empty slot.
constexpr uint32_t index_slots = 131072;

tier2_discovery* rows = nullptr;
int row_count = 0;
int row_capacity = 0;
// Stores the row number plus 1, so the zeros from calloc mean empty.
int32_t* row_index = nullptr;  // row number + 1; 0 empty
uint64_t overflowed = 0;

const char* kind_name(uint8_t kind) {
    switch (kind) {
    case tier2_indirect_goto: return "indirect_goto";
    case tier2_bank_miss: return "bank_miss";
    case tier2_call_gap: return "call_gap";
    case tier2_goto_gap: return "goto_gap";
    // Any kind not named above is reported as indirect_dispatch.
    default: return "indirect_dispatch";
    }
}

const char* mx_name(uint8_t mxe) {
    static const char* const names[4] = {"M0X0", "M0X1", "M1X0", "M1X1"};
    // Only X and M pick the name. E is emitted as a separate field.
    return names[mxe & 3];
}

bool same_key(const tier2_discovery& row, uint32_t site, uint32_t target, uint8_t mxe, uint8_t kind) {
    return row.site_pc24 == site && row.target_pc24 == target && row.mxe == mxe && row.site_kind == kind;
}

int find_or_make(uint32_t site, uint32_t target, uint8_t mxe, uint8_t kind) {
    if (row_index == nullptr) {
        row_index = static_cast<int32_t*>(std::calloc(index_slots, sizeof(int32_t)));
        // An allocation failure counts as an overflow, and the next call retries it.
        if (row_index == nullptr) {
            overflowed += 1;
            return -1;
        }
    }
    uint32_t slot = ((target * 4294932913u) ^ (uint32_t(mxe) << 8) ^ kind ^ site) & (index_slots - 1);
    while (row_index[slot] != 0) {
        const int row = row_index[slot] - 1;
        if (same_key(rows[row], site, target, mxe, kind)) return row;
        slot = (slot + 1) & (index_slots - 1);
    }
    // The cap is checked after the lookup, so keys that already have rows are still found once it
    // is hit. Only new keys are refused.
    if (row_count >= tier2_max_rows) {
        overflowed += 1;
        return -1;
    }
    if (row_count == row_capacity) {
        // Capacity doubles from 256 and reaches 65536 after eight doublings. A failed realloc
        // leaves the old rows valid.
        const int grown = row_capacity == 0 ? 256 : row_capacity * 2;
        void* bigger = std::realloc(rows, size_t(grown) * sizeof(tier2_discovery));
        if (bigger == nullptr) {
            overflowed += 1;
            return -1;
        }
        rows = static_cast<tier2_discovery*>(bigger);
        row_capacity = grown;
    }
    tier2_discovery& row = rows[row_count];
    // Value-initialising zeroes the counters and the journal bits.
    row = tier2_discovery{};
    row.site_pc24 = site;
    row.target_pc24 = target;
    row.mxe = mxe;
    row.site_kind = kind;
    // The fallback reason is fetched once, when the row is made.
    row.fallback_reason = tier2_fallback_reason(target, mxe);
    row.first_frame = row.last_frame = frame_counter;
    // The row is filled before it is published in the index.
    row_index[slot] = row_count + 1;
    return row_count++;
}

// The journal holds one line per row and event kind.
void journal_once(int row, uint32_t bit) {
    // Each row journals at most one line for each event bit.
    if (rows[row].journaled & bit) return;
    rows[row].journaled |= bit;
    tier2_journal_append(row);
}

}  // namespace

int tier2_record_site(uint32_t site, uint32_t target, uint8_t mxe, int kind, int pending) {
    if (!tier2_capture_on) return -1;
    const int row = find_or_make(site, target, mxe, uint8_t(kind));
    if (row < 0) return -1;
    // Other pending values only find or make the row.
    if (pending < 0) {
        rows[row].pending_hits += 1;
        rows[row].sequence = tier2_next_sequence();
        journal_once(row, 1u);
    }
    return row;
}

void tier2_record_outcome(uint32_t site, uint32_t target, uint8_t mxe, int kind, int outcome) {
    if (!tier2_capture_on) return;
    const int row = find_or_make(site, target, mxe, uint8_t(kind));
    if (row < 0) return;
    tier2_discovery& r = rows[row];
    if (outcome == tier2_observed) {
        r.observed_hits += 1;
    } else {
        // The pending count is floored at 0, in case an outcome arrives without a counted entry.
        if (r.pending_hits > 0) r.pending_hits -= 1;
        if (outcome == tier2_yielded) r.yielded_hits += 1;
        else if (outcome == tier2_bail) r.bail_hits += 1;
        else r.completed_hits += 1;
    }
    r.sequence = tier2_next_sequence();
    r.last_frame = frame_counter;
    // Every outcome offers its target to the RAM-routine table, with the site as caller.
    tier2_ram_routine_note(target, site, mxe);
    // Outcomes out of range share the completion's bit, as they count there.
    const int bit = (outcome >= 0 && outcome <= 3) ? outcome + 1 : 2;
    // Example: outcome 3 uses mask 16, while outcome 7 or -1 uses mask 4.
    journal_once(row, 1u << bit);
}

int tier2_distinct_sites() { return row_count; }

const tier2_discovery* tier2_discovery_at(int row) {
    // Out-of-range rows give null.
    return row >= 0 && row < row_count ? &rows[row] : nullptr;
}

uint64_t tier2_overflowed_tuples() { return overflowed; }

void tier2_discovery_json(std::string* out, const tier2_discovery& row) {
    text_out(out,
             "{\"site_pc24\":\"0x%06X\",\"target_pc24\":\"0x%06X\",\"entry_mx\":\"%s\",\"emulation\":%u,"
             "\"site_kind\":\"%s\",\"fallback_reason\":\"%s\",\"observed_hits\":%llu,\"completed_hits\":%llu,"
             "\"yielded_hits\":%llu,\"pending_hits\":%llu,\"bail_hits\":%llu,\"sequence\":%llu,"
             "\"first_frame\":%d,\"last_frame\":%d}",
             row.site_pc24, row.target_pc24, mx_name(row.mxe), unsigned(row.mxe >> 2 & 1), kind_name(row.site_kind),
             row.fallback_reason != nullptr ? row.fallback_reason : "", (unsigned long long)row.observed_hits,
             (unsigned long long)row.completed_hits, (unsigned long long)row.yielded_hits,
             (unsigned long long)row.pending_hits, (unsigned long long)row.bail_hits,
             (unsigned long long)row.sequence, int(row.first_frame), int(row.last_frame));
}

void tier2_discoveries_json(std::string* out, const char* indent) {
    for (int i = 0; i < row_count; i++) {
        // Each row starts on a new line after the indent, and every row after the first is
        // preceded by a comma.
        text_out(out, "%s%s", i == 0 ? "\n" : ",\n", indent);
        tier2_discovery_json(out, rows[i]);
    }
}

void tier2_tables_clear() {
    std::free(rows);
    std::free(row_index);
    rows = nullptr;
    row_index = nullptr;
    row_count = 0;
    row_capacity = 0;
    overflowed = 0;
    // Also resets tier_hits and the RAM routines. The cost table is cleared separately by
    // tier2_costs_clear.
    tier_hits = 0;
    tier2_ram_routines_clear();
}
