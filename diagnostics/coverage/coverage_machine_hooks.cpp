/*
 * Binds the coverage capture's functions into one static table of hooks and points the machine's
 * machine_coverage pointer at it, so the machine reaches the capture only through that table.
 * Ending a session sets the entry resolver and flush hook before shutting the capture down.
 * Beginning one stores the identity and then the generation digest.
 */
#include "diagnostics/coverage/coverage_machine_hooks.h"

#include "diagnostics/coverage/coverage_capture.h"
#include "diagnostics/coverage/coverage_session.h"
#include "runtime/hooks/coverage_hooks.h"
#include "runtime/recomp/compiled_entry.h"
#include "runtime/system/snes_init.h"

namespace {

// The machine's entry policy names the fallback reasons, and its flush
// writes the last checkpoint when capture turns off.
void end_session() {
    tier2_set_entry_resolver(compiled_entry_policy);
    tier2_set_flush_hook(coverage_flush_game);
    tier2_shutdown();
}

void begin_session(const char* rom_sha256_hex, const char* module_id, const char* program_digest, const char* mapper,
                   const char* generation_digest) {
    tier2_begin_session(rom_sha256_hex, module_id, program_digest, mapper);
    tier2_set_generation_digest(generation_digest);
}

const coverage_hooks capture_hooks = {
    .set_game_default = tier2_set_game_default,
    .end_session = end_session,
    .begin_session = begin_session,
    .tick = tier2_tick,
    .checkpoint = tier2_checkpoint,
    .journal_flush = tier2_journal_flush,
    .record_site = tier2_record_site,
    .record_outcome = tier2_record_outcome,
    .cost_sample = tier2_cost_sample_proc,
};

}  // namespace

// The table is a static object, so the pointer stays valid for the rest of the program.
void coverage_install_machine_hooks() { machine_coverage = &capture_hooks; }
