// The capture's files: a scripted session, then the manifest and journal
// read back through the strict JSON reader; paths, archives and failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/bridge/interp_bridge.h"
#include "tests/diagnostics/coverage_test_support.h"

namespace {

// The member names are listed in the exact order `keys()` must return, so comparing the vectors
// checks both which members exist and their order.
const std::vector<std::string> manifest_members = {
    "schema", "capture_id", "rom_title", "sequence", "identity", "total_tier_hits", "distinct_sites",
    "overflowed_tuples", "journal_write_failures", "discoveries", "ram_routines_overflow", "ram_routines",
    "dropped_cost_samples", "costs", "checkpoint_complete"};
// A journal line carries the manifest's header members, but holds a single "row" instead of the
// tables.
const std::vector<std::string> journal_members = {"schema", "capture_id", "rom_title", "sequence", "identity", "row"};
const std::vector<std::string> identity_members = {"rom_sha256", "module_id", "program_digest",
                                                   "build_digest", "generation_digest", "mapper"};
const std::vector<std::string> discovery_members = {
    "site_pc24", "target_pc24", "entry_mx", "emulation", "site_kind", "fallback_reason", "observed_hits",
    "completed_hits", "yielded_hits", "pending_hits", "bail_hits", "sequence", "first_frame", "last_frame"};
const std::vector<std::string> routine_members = {"entry_pc24", "likely_len", "terminated", "hash", "hits",
                                                  "first_frame", "first_caller", "entry_mx", "emulation",
                                                  "nondeterministic", "bytes"};
const std::vector<std::string> cost_members = {"record_kind", "site_pc24", "processor", "target_pc24",
                                               "entry_mx", "emulation", "interpreted_instructions", "guest_cycles"};

// Targets at or above $7E0000 are named "ram_guard_missing" and all others "missing_entry"; the
// second argument is ignored. The session's rows read these names back as fallback_reason.
const char* resolver(uint32_t target, uint32_t) { return target >= 0x7E0000 ? "ram_guard_missing" : "missing_entry"; }

// Sites, outcomes, a gap and cost samples, as the runtime reports them.
void scripted_session() {
    // The resolver is set before any row is made, because a row's fallback_reason is fixed when
    // the row is created (see the tables test).
    tier2_set_entry_resolver(resolver);
    // `tier_hits` is set directly, and the manifest reports it as total_tier_hits "2".
    tier_hits = 2;
    tier2_record_site(0x008000, 0x009000, 3, tier2_indirect_dispatch, -1);  // pending
    // The bail takes up the pending entry, so the manifest ends with pending_hits 0 and bail_hits
    // 2 for this row.
    tier2_record_outcome(0x008000, 0x009000, 3, tier2_indirect_dispatch, tier2_bail);
    tier2_record_site(0x008000, 0x009000, 3, tier2_indirect_dispatch, -1);  // pending again: no new line
    tier2_record_outcome(0x008000, 0x009000, 3, tier2_indirect_dispatch, tier2_bail);
    // This target lies in work RAM, so the row gets "ram_guard_missing" and the manifest lists a
    // RAM routine at 0x7E2000. With mxe 4 the row shows emulation 1; mxe 3 in the first row shows
    // as M1X1.
    tier2_record_outcome(0x008010, 0x7E2000, 4, tier2_indirect_goto, tier2_completed);
    tier2_record_outcome(0x008020, 0x008100, 2, tier2_call_gap, tier2_observed);
    tier2_record_outcome(0x008030, 0x008200, 0, tier2_indirect_dispatch, tier2_yielded);
    // Three samples of 2 cycles on the default processor merge into one "snes_cpu" cost row with 3
    // interpreted instructions and 6 guest cycles.
    for (int i = 0; i < 3; i++) tier2_cost_sample(0x009000, 3, 0, 2);
    // Processor 1 makes a separate cost row, named "sa1", with 5 guest cycles.
    tier2_cost_sample_proc(1, 0x009000, 3, 0, 5);
}

TEST_F(coverage_test, a_checkpoint_writes_a_manifest_and_journal_with_the_exact_members) {
    platform_setenv("OSTREL_COVERAGE_DIR", dir.c_str());
    capture_on();
    begin("00ff");
    // The quote in the digest comes back as "gen_1" in the manifest's identity.
    tier2_set_generation_digest("gen\"1");
    testing::internal::CaptureStderr();
    scripted_session();
    tier2_checkpoint("My Game!");
    testing::internal::GetCapturedStderr();

    const std::string manifest = tier2_manifest_path();
    // The first journal line prepared the capture, under the runtime's title.
    EXPECT_EQ(manifest.rfind(dir + "/ostrel-coverage/unknown/unknown_", 0), 0u) << manifest;
    // The journal path is the manifest path with ".json" (5 characters) replaced by ".jsonl".
    EXPECT_EQ(std::string(tier2_journal_path()), manifest.substr(0, manifest.size() - 5) + ".jsonl");
    // A successful checkpoint leaves no ".tmp" file behind next to the manifest.
    EXPECT_FALSE(std::filesystem::exists(manifest + ".tmp"));
    const json_value m = parse_json_or_fail(read_test_file(manifest));
    EXPECT_EQ(m.keys(), manifest_members);
    EXPECT_EQ(m.find("schema")->text, "ostrel tier2 coverage v2");
    // rom_title shows the checkpoint's title, even though the folder was named when the capture
    // was prepared.
    EXPECT_EQ(m.find("rom_title")->text, "My Game!");
    EXPECT_EQ(m.find("identity")->keys(), identity_members);
    EXPECT_EQ(m.find("identity")->find("generation_digest")->text, "gen_1");
    EXPECT_EQ(m.find("identity")->find("mapper")->text, "lorom");
    EXPECT_EQ(m.find("identity")->find("build_digest")->text.size(), 64u);
    EXPECT_EQ(m.find("total_tier_hits")->number_text, "2");
    // The session made five site reports but only four distinct keys, because the repeated key
    // reused the first row.
    EXPECT_EQ(m.find("distinct_sites")->number_text, "4");
    EXPECT_TRUE(m.find("checkpoint_complete")->flag);
    const json_value& rows = *m.find("discoveries");
    // Rows appear in the order they were first made, so items[0] is the 0x008000 site.
    ASSERT_EQ(rows.items.size(), 4u);
    for (const json_value& row : rows.items) EXPECT_EQ(row.keys(), discovery_members);
    EXPECT_EQ(rows.items[0].find("site_pc24")->text, "0x008000");
    EXPECT_EQ(rows.items[0].find("entry_mx")->text, "M1X1");
    EXPECT_EQ(rows.items[0].find("bail_hits")->number_text, "2");
    EXPECT_EQ(rows.items[0].find("pending_hits")->number_text, "0");
    EXPECT_EQ(rows.items[0].find("fallback_reason")->text, "missing_entry");
    EXPECT_EQ(rows.items[1].find("site_kind")->text, "indirect_goto");
    EXPECT_EQ(rows.items[1].find("emulation")->number_text, "1");
    EXPECT_EQ(rows.items[1].find("fallback_reason")->text, "ram_guard_missing");
    EXPECT_EQ(rows.items[2].find("site_kind")->text, "call_gap");
    EXPECT_EQ(rows.items[2].find("observed_hits")->number_text, "1");
    EXPECT_EQ(rows.items[3].find("yielded_hits")->number_text, "1");
    const json_value& routines = *m.find("ram_routines");
    ASSERT_EQ(routines.items.size(), 1u);
    EXPECT_EQ(routines.items[0].keys(), routine_members);
    EXPECT_EQ(routines.items[0].find("entry_pc24")->text, "0x7E2000");
    EXPECT_EQ(routines.items[0].find("likely_len")->number_text, "512");
    // 1024 characters for a likely_len of 512 means two characters per byte.
    EXPECT_EQ(routines.items[0].find("bytes")->text.size(), 1024u);
    const json_value& costs = *m.find("costs");
    ASSERT_EQ(costs.items.size(), 2u);
    int seen = 0;
    // The order of cost rows is not fixed, so each kind sets its own bit in `seen`. Together with
    // the size check of 2, a final value of 3 means each kind appears exactly once.
    for (const json_value& cost : costs.items) {
        EXPECT_EQ(cost.keys(), cost_members);
        EXPECT_EQ(cost.find("target_pc24")->text, "0x009000");
        EXPECT_EQ(cost.find("entry_mx")->text, "M1X1");
        if (cost.find("processor")->text == "snes_cpu") {
            EXPECT_EQ(cost.find("interpreted_instructions")->number_text, "3");
            EXPECT_EQ(cost.find("guest_cycles")->number_text, "6");
            seen |= 1;
        } else {
            EXPECT_EQ(cost.find("processor")->text, "sa1");
            EXPECT_EQ(cost.find("guest_cycles")->number_text, "5");
            seen |= 2;
        }
    }
    EXPECT_EQ(seen, 3);

    // One line per row and event kind: the first row's pending and bail.
    const std::vector<std::string> lines = file_lines(tier2_journal_path());
    // There are two lines for the first row (its pending and its first bail) and one for each of
    // the three other rows. The repeated pending and bail add nothing.
    ASSERT_EQ(lines.size(), 5u);
    uint64_t previous = 0;
    for (const std::string& line : lines) {
        const json_value j = parse_json_or_fail(line);
        EXPECT_EQ(j.keys(), journal_members);
        EXPECT_EQ(j.find("schema")->text, "ostrel tier2 discovery v2");
        EXPECT_EQ(j.find("row")->keys(), discovery_members);
        // Sequence numbers must rise strictly from line to line.
        const uint64_t sequence = std::stoull(j.find("sequence")->number_text);
        EXPECT_GT(sequence, previous);
        previous = sequence;
    }
    const json_value first = parse_json_or_fail(lines[0]);
    const json_value second = parse_json_or_fail(lines[1]);
    // Each line is a snapshot of the row at that event: 1 pending on the first line, then 1 bail
    // on the second.
    EXPECT_EQ(first.find("row")->find("pending_hits")->number_text, "1");
    EXPECT_EQ(second.find("row")->find("site_pc24")->text, "0x008000");
    EXPECT_EQ(second.find("row")->find("bail_hits")->number_text, "1");
}

TEST_F(coverage_test, a_manifest_path_names_the_journal_and_is_archived_at_the_next_session) {
    struct path_case {
        const char* manifest;
        const char* journal;
    };
    // A manifest name ending in ".json" has that ending swapped for ".jsonl"; any other name has
    // ".jsonl" appended.
    for (const path_case& c : {path_case{"run.json", "run.jsonl"}, path_case{"run.out", "run.out.jsonl"}}) {
        forget();
        const std::string manifest = dir + "/" + c.manifest;
        platform_setenv("OSTREL_TIER2_MANIFEST", manifest.c_str());
        capture_on();
        begin();
        testing::internal::CaptureStderr();
        tier2_record_outcome(0x8000, 0x8100, 3, 0, tier2_completed);
        tier2_checkpoint("Game");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::string(tier2_manifest_path()), manifest);
        EXPECT_EQ(std::string(tier2_journal_path()), dir + "/" + c.journal);
        EXPECT_EQ(file_lines(dir + "/" + c.journal).size(), 1u);
        const std::string old_id = tier2_capture_id();
        const std::string old_text = read_test_file(manifest);
        ASSERT_FALSE(old_text.empty());

        // Beginning the next session moves the old manifest to "<manifest>.<old capture
        // id>.previous.json" with its text unchanged, and leaves nothing at the manifest path
        // itself.
        begin("cd34");
        EXPECT_FALSE(std::filesystem::exists(manifest));
        EXPECT_EQ(read_test_file(manifest + "." + old_id + ".previous.json"), old_text);
    }
}

// A plain file sits where the coverage folder has to be created. Across two checkpoints the error
// is printed once, the manifest path stays empty, and nothing else appears under the test folder.
TEST_F(coverage_test, a_file_where_the_folder_must_go_stops_every_write) {
    const std::string blocker = dir + "/blocker";
    write_test_file(blocker, "x");
    platform_setenv("OSTREL_COVERAGE_DIR", blocker.c_str());
    capture_on();
    begin();
    testing::internal::CaptureStderr();
    tier2_record_site(0x8000, 0x8100, 3, 0, -1);
    tier2_checkpoint("Game");
    tier2_record_outcome(0x8000, 0x8100, 3, 0, tier2_completed);
    tier2_checkpoint("Game");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_in(err, "[coverage] cannot create capture directory/path\n"), 1) << err;
    EXPECT_STREQ(tier2_manifest_path(), "");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"blocker"});
}

TEST_F(coverage_test, a_failed_move_keeps_the_old_manifest_and_the_temporary_file) {
    const std::string manifest = dir + "/m.json";
    platform_setenv("OSTREL_TIER2_MANIFEST", manifest.c_str());
    capture_on();
    begin();
    testing::internal::CaptureStderr();
    tier2_checkpoint("Game");
    const std::string before = read_test_file(manifest);
    tier2_record_outcome(0x8000, 0x8100, 3, 0, tier2_completed);
    // The rename step is forced to fail for this one checkpoint only, and is reset right after so
    // later checkpoints and tests are unaffected.
    platform_replace_file_fail_at(platform_replace_step_rename);
    tier2_checkpoint("Game");
    platform_replace_file_fail_at(platform_replace_step_none);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[coverage] checkpoint failed; previous export retained: " + manifest + "\n"),
              std::string::npos)
        << err;
    // The manifest on disk still holds the first checkpoint's text, while the ".tmp" file holds
    // the newer export with one site.
    EXPECT_EQ(read_test_file(manifest), before);
    const json_value kept = parse_json_or_fail(read_test_file(manifest + ".tmp"));
    EXPECT_EQ(kept.find("distinct_sites")->number_text, "1");
}

// Shutdown writes a final checkpoint and then empties the tables and `tier_hits`. The file still
// shows 1 site while the live counts read 0, and the work RAM target's routine entry is gone too.
TEST_F(coverage_test, a_shutdown_writes_the_last_checkpoint_and_empties_the_tables) {
    platform_setenv("OSTREL_COVERAGE_DIR", dir.c_str());
    capture_on();
    begin();
    testing::internal::CaptureStderr();
    tier2_record_outcome(0x8000, 0x7E0100, 3, 0, tier2_completed);
    tier2_shutdown();
    testing::internal::GetCapturedStderr();
    const json_value m = parse_json_or_fail(read_test_file(tier2_manifest_path()));
    EXPECT_EQ(m.find("distinct_sites")->number_text, "1");
    EXPECT_EQ(tier2_distinct_sites(), 0);
    EXPECT_EQ(tier2_ram_routine_count(), 0);
    EXPECT_EQ(tier_hits, 0u);
}

}  // namespace

namespace {

// The journal variable alone turns capture on, with no `capture_on()` call, and its source reads
// "journal environment". The manifest still goes into the coverage folder under
// "ostrel-coverage/unknown/".
TEST_F(coverage_test, a_journal_path_takes_the_journal_while_the_manifest_stays_in_the_coverage_folder) {
    const std::string journal = dir + "/own.jsonl";
    platform_setenv("OSTREL_TIER2_JOURNAL", journal.c_str());
    platform_setenv("OSTREL_COVERAGE_DIR", dir.c_str());
    begin();
    EXPECT_STREQ(tier2_source(), "journal environment");
    testing::internal::CaptureStderr();
    tier2_record_outcome(0x8000, 0x8100, 3, tier2_call_gap, tier2_observed);
    tier2_checkpoint("Game");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(tier2_journal_path()), journal);
    EXPECT_EQ(file_lines(journal).size(), 1u);
    EXPECT_EQ(std::string(tier2_manifest_path()).rfind(dir + "/ostrel-coverage/unknown/", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(tier2_manifest_path()));
}

// A journal path this long is handled like a folder failure: the same message appears once, and
// both paths stay empty.
TEST_F(coverage_test, a_journal_path_of_1024_characters_is_a_path_failure) {
    platform_setenv("OSTREL_TIER2_JOURNAL", (dir + "/" + std::string(1024, 'j')).c_str());
    platform_setenv("OSTREL_COVERAGE_DIR", dir.c_str());
    begin();
    testing::internal::CaptureStderr();
    tier2_record_outcome(0x8000, 0x8100, 3, tier2_call_gap, tier2_observed);
    tier2_checkpoint("Game");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_in(err, "[coverage] cannot create capture directory/path\n"), 1) << err;
    EXPECT_STREQ(tier2_journal_path(), "");
    EXPECT_STREQ(tier2_manifest_path(), "");
}

}  // namespace
