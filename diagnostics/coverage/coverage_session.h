// A capture's identity and files: the discovery journal (one JSON line per
// new event) and the manifest checkpoint, rewritten whole every 5 seconds
// and when the capture ends.
#pragma once
#include <cstdint>

#include "diagnostics/coverage/coverage_switch.h"

// Reason text for a target and its M/X/E byte (bit 0 X, bit 1 M, bit 2 E).
using tier2_entry_resolver_fn = const char* (*)(uint32_t target, uint32_t mxe);
using tier2_flush_hook_fn = void (*)();

void tier2_set_entry_resolver(tier2_entry_resolver_fn resolver);
// Called when capture turns off, before the journal is flushed.
void tier2_set_flush_hook(tier2_flush_hook_fn hook);
// Last checkpoint of the current capture, then its tables are emptied.
void tier2_shutdown();
// Starts a capture: the old journal closed, its manifest archived when the
// manifest path is fixed by OSTREL_TIER2_MANIFEST, the identity stored.
void tier2_begin_session(const char* rom_sha256_hex, const char* module_id, const char* program_digest,
                         const char* mapper);
void tier2_set_generation_digest(const char* digest);
// Once per frame: journal flush once a second, checkpoint every 5 seconds.
void tier2_tick();
void tier2_checkpoint(const char* title);
void tier2_journal_flush();
uint64_t tier2_next_sequence();
void tier2_journal_append(int row);
// Names the capture and its files (folders made only while capture is on);
// done once per capture, on its first journal line or checkpoint.
void tier2_prepare(const char* title);

// Where this capture writes ("" before preparation or after a failure).
const char* tier2_manifest_path();
const char* tier2_journal_path();
const char* tier2_capture_id();

// Test seam: closes the journal and forgets the capture, its tables and
// every process-wide flag, as at start.
void tier2_capture_reset();
