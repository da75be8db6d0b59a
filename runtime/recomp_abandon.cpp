// Audit of interpreter dispatches for generated code that ended without
// running the dispatched handler, and the crash-report sections about them.
#include <cstdio>

#include "runtime/cpu_context.h"
#include "runtime/frame_counter.h"
#include "runtime/recomp_stack.h"

abandon_audit_state abandon_audit;

// Sites are found by a linear search over the distinct sites recorded so far.
int32_t abandon_balanced(snes_cpu_context* ctx, uint32_t site, uint16_t entry_s, uint8_t hrv) {
    abandon_audit_state& audit = abandon_audit;
    // hrv 1 carries no frame size and is treated as 0. The warning prints once until
    // abandon_audit_reset clears legacy_warned.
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
    // Both totals count every call, including hits whose site could not be recorded.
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
        // After 256 distinct sites, a new site is only counted in overflowed_hits and never gets a
        // record or a first-hit report.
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
    // The sum wraps in 16 bits. For example, entry S $1FF0 with hrv 3 restores S to $1FF3.
    ctx->S = uint16_t(entry_s + hrv);
    return 0;
}

// Also clears legacy_warned, so the hrv 1 warning can print again.
void abandon_audit_reset() { abandon_audit = abandon_audit_state{}; }

recomp_fault_counts recomp_faults;

namespace {

// n & (n - 1) clears the lowest set bit, leaving 0 only for powers of two: 8 & 7 is 0, but 6 & 5
// is 4.
bool power_of_two(uint64_t n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

void recomp_fault_no_entry(uint32_t target, uint32_t site) {
    // The count is incremented before the test, so messages appear at the 1st, 2nd, 4th, 8th ...
    // fault and show the running total.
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

void recomp_fault_counts_reset() { recomp_faults = recomp_fault_counts{}; }

void recomp_fault_report(FILE* out) {
    fprintf(out, "[recomp-faults] no_entry_returns=%llu abandoned_frames=%llu bail_returns=%llu\n",
            (unsigned long long)recomp_faults.no_entry_returns, (unsigned long long)recomp_faults.abandoned_frames,
            (unsigned long long)recomp_faults.bail_returns);
}

// Writes a JSON object member with a trailing comma, meant to sit inside a larger report. Sites
// appear in first-hit order, with a comma before every element but the first.
void abandon_report_json(FILE* out) {
    const abandon_audit_state& audit = abandon_audit;
    fprintf(out,
            "  \"unresolved_abandons\": {\n    \"total_hits\": %llu,\n    \"distinct_sites\": %d,\n"
            "    \"overflowed_hits\": %llu,\n    \"sites\": [",
            (unsigned long long)audit.total_hits, audit.distinct_sites, (unsigned long long)audit.overflowed_hits);
    for (int32_t i = 0; i < audit.distinct_sites; i++) {
        const abandon_site& s = audit.sites[i];
        fprintf(out,
                "%s\n      {\"site\": \"0x%06X\", \"hits\": %llu, \"first_frame\": %d, \"last_frame\": %d, "
                "\"last_hrv\": %u}",
                i == 0 ? "" : ",", s.site, (unsigned long long)s.hits, s.first_frame, s.last_frame, s.last_hrv);
    }
    fprintf(out, "\n    ]\n  },\n");
}

void stack_balance_json(FILE* out) {
    // Always an empty list plus a flag saying balance auditing is disabled.
    fprintf(out, "  \"stack_balance\": [],\n");
    fprintf(out, "  \"stack_balance_disabled\": true,\n");
}

void stack_balance_auditor_line() {
    fprintf(stderr, "=== stack-balance auditor: disabled ===\n");
    fflush(stderr);
}
