// Audit of interpreter dispatches for generated code that ended without
// running the dispatched handler, and the crash-report sections about them.
#include <cstdio>
#include <vector>

#include "platform/crash/signal_safe_text.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/system/frame_counter.h"
#include "runtime/recomp/recomp_stack.h"

// Per-site record of abandoned dispatches, filled by abandon_balanced and written out by
// abandon_report_json_buf.
abandon_audit_state abandon_audit;

int32_t abandon_balanced(snes_cpu_context* ctx, uint32_t site, uint16_t entry_s, uint8_t hrv) {
    abandon_audit_state& audit = abandon_audit;
    // A host_return_valid of 1 carries no frame size. It is warned about once per reset and then
    // treated as 0, so S goes back to entry_s exactly.
    if (hrv == 1) {
        if (audit.legacy_warned == 0) {
            audit.legacy_warned = 1;
            fprintf(stderr,
                    "[abandon_balanced] LEGACY hrv==1 seen at $%06X (S=$%04X entry_s=$%04X) — a host_return_valid "
                    "setter still writes boolean 1; frame size unknown, restoring entry baseline only\n",
                    site, ctx->S, entry_s);
        }
        hrv = 0;
    }
    // Every call counts toward total_hits and the shared abandoned_frames fault counter, whether
    // or not its site fits in the table.
    audit.total_hits++;
    recomp_faults.abandoned_frames++;
    abandon_site* record = nullptr;
    for (int32_t i = 0; i < audit.distinct_sites; i++) {
        if (audit.sites[i].site == site) {
            record = &audit.sites[i];
            break;
        }
    }
    if (record == nullptr) {
        // Once abandon_site_capacity sites are recorded, hits from new sites only raise
        // overflowed_hits; they get no record and no first-hit line.
        if (audit.distinct_sites >= abandon_site_capacity) {
            audit.overflowed_hits++;
        } else {
            record = &audit.sites[audit.distinct_sites++];
            *record = abandon_site{site, 0, int32_t(frame_counter), int32_t(frame_counter), hrv};
            fprintf(stderr,
                    "[unresolved-abandon] first hit site=$%06X frame=%d entry_s=$%04X hrv=%u (handler side effects "
                    "SKIPPED — authorize this dispatch)\n",
                    site, int(frame_counter), entry_s, hrv);
        }
    }
    if (record != nullptr) {
        record->hits++;
        record->last_frame = int32_t(frame_counter);
        record->last_hrv = hrv;
    }
    // S goes back to entry_s plus the hrv bytes, e.g. entry_s $01F0 with hrv 3 gives $01F3; the
    // sum wraps at 16 bits.
    ctx->S = uint16_t(entry_s + hrv);
    return 0;
}

// Also clears legacy_warned, so the legacy warning can print again.
void abandon_audit_reset() { abandon_audit = abandon_audit_state{}; }

recomp_fault_counts recomp_faults;

namespace {

bool power_of_two(uint64_t n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

void recomp_fault_no_entry(uint32_t target, uint32_t site) {
    // Prints at counts 1, 2, 4, 8 and so on; the count keeps rising between prints.
    const uint64_t n = ++recomp_faults.no_entry_returns;
    if (power_of_two(n))
        fprintf(stderr,
                "[recomp-fault] no compiled entry at $%06X (site $%06X); the guest return was taken as done "
                "[x%llu]\n",
                target, site, (unsigned long long)n);
}

void recomp_fault_bail(uint32_t target, uint32_t site) {
    const uint64_t n = ++recomp_faults.bail_returns;
    if (power_of_two(n))
        fprintf(stderr,
                "[recomp-fault] interpreter run for $%06X (site $%06X) bailed; generated code carries on as if "
                "it returned [x%llu]\n",
                target, site, (unsigned long long)n);
}

// Zeroes all three fault counters, including abandoned_frames, which abandon_balanced raises.
void recomp_fault_counts_reset() { recomp_faults = recomp_fault_counts{}; }

void recomp_fault_report(FILE* out) {
    fprintf(out, "[recomp-faults] no_entry_returns=%llu abandoned_frames=%llu bail_returns=%llu\n",
            (unsigned long long)recomp_faults.no_entry_returns, (unsigned long long)recomp_faults.abandoned_frames,
            (unsigned long long)recomp_faults.bail_returns);
}

void abandon_report_json_buf(safe_text* out) {
    const abandon_audit_state& audit = abandon_audit;
    // Emits a JSON member ending in a comma, to be spliced into a larger object.
    safe_text_put(out, "  \"unresolved_abandons\": {\n    \"total_hits\": ");
    safe_text_u64(out, audit.total_hits);
    safe_text_put(out, ",\n    \"distinct_sites\": ");
    safe_text_i64(out, audit.distinct_sites);
    safe_text_put(out, ",\n    \"overflowed_hits\": ");
    safe_text_u64(out, audit.overflowed_hits);
    safe_text_put(out, ",\n    \"sites\": [");
    // The capacity bound keeps the loop inside the sites array even if distinct_sites were larger.
    for (int32_t i = 0; i < audit.distinct_sites && i < abandon_site_capacity; i++) {
        const abandon_site& s = audit.sites[i];
        safe_text_put(out, i == 0 ? "\n      {\"site\": \"0x" : ",\n      {\"site\": \"0x");
        safe_text_hex(out, s.site, 6, true);
        safe_text_put(out, "\", \"hits\": ");
        safe_text_u64(out, s.hits);
        safe_text_put(out, ", \"first_frame\": ");
        safe_text_i64(out, s.first_frame);
        safe_text_put(out, ", \"last_frame\": ");
        safe_text_i64(out, s.last_frame);
        safe_text_put(out, ", \"last_hrv\": ");
        safe_text_u64(out, s.last_hrv);
        safe_text_put(out, "}");
    }
    safe_text_put(out, "\n    ]\n  },\n");
}

void abandon_report_json(FILE* out) {
    // Heap buffer of abandon_report_json_capacity bytes; the section is written to out only after
    // it is fully built.
    std::vector<char> buffer(abandon_report_json_capacity);
    safe_text text = safe_text_over(buffer.data(), buffer.size());
    abandon_report_json_buf(&text);
    fputs(text.data, out);
}

void stack_balance_json_buf(safe_text* out) {
    // Fixed text: the section holds an empty list and a disabled flag.
    safe_text_put(out, "  \"stack_balance\": [],\n");
    safe_text_put(out, "  \"stack_balance_disabled\": true,\n");
}

void stack_balance_json(FILE* out) {
    // The two constant lines fit well within 128 bytes.
    char buffer[128];
    safe_text text = safe_text_over(buffer, sizeof buffer);
    stack_balance_json_buf(&text);
    fputs(text.data, out);
}

void stack_balance_auditor_line() {
    // Flushed at once so the line keeps its order among other standard-error output.
    fprintf(stderr, "=== stack-balance auditor: disabled ===\n");
    fflush(stderr);
}
