// The capture's identity, paths, journal and checkpoints. Runs on the
// emulation thread only; failures are reported once and never stop the game.
#include "diagnostics/coverage/coverage_session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/coverage/coverage_capture.h"
#include "diagnostics/coverage/coverage_internal.h"
#include "diagnostics/json_escape.h"
#include "platform/crash/crash_signals.h"
#include "platform/env.h"
#include "platform/files/file_replace.h"
#include "platform/files/paths.h"
#include "platform/process_id.h"
#include "runtime/system/game_info.h"
#include "runtime/system/hash.h"
#include "runtime/bridge/interp_bridge.h"

namespace {

// Limit on built folder, manifest and journal paths; a path at or over it fails preparation rather
// than being cut short.
constexpr size_t max_path = 1024;

// A non-empty rom_sha256 marks a begun session; prepared and both paths are set by tier2_prepare
// and cleared at each begin, while sequence only grows until tier2_capture_reset.
struct capture_state {
    char rom_sha256[65] = "";
    char module_id[128] = "";
    char program_digest[65] = "";
    char generation_digest[65] = "";
    char mapper[32] = "unknown";
    char build_digest[65] = "";
    std::string capture_id;
    std::string manifest_path;
    std::string journal_path;
    bool prepared = false;
    // Set when preparation ran while capture was off, so turning capture on can redo it with
    // folders made.
    bool prepared_while_disabled = false;
    // Set when the prior manifest could not be archived; the next preparation then writes under a
    // name carrying the capture id.
    bool archive_failed = false;
    // Any path, open, flush or close failure; the journal is not opened again, and the checkpoint
    // counts it as one extra journal failure.
    bool failed = false;
    uint32_t capture_count = 0;
    uint64_t sequence = 0;
    uint64_t journal_write_failures = 0;
    FILE* journal = nullptr;
    bool close_registered = false;
    int64_t last_flush_second = -1;
    int64_t last_checkpoint_time = 0;
    tier2_entry_resolver_fn resolver = nullptr;
    tier2_flush_hook_fn flush_hook = nullptr;
};

// The variables this file reads, once.
struct capture_environment {
    bool read = false;
    std::string manifest;      // OSTREL_TIER2_MANIFEST
    std::string journal;       // OSTREL_TIER2_JOURNAL
    std::string coverage_dir;  // OSTREL_COVERAGE_DIR
    std::string data_home;     // XDG_DATA_HOME, else $HOME/.local/share, else "."
    bool verbose = false;      // OSTREL_TIER2_VERBOSE
};

capture_state state;
capture_environment env;

// Reads the variables on the first call and returns the cached copy after; tier2_capture_reset
// empties the cache so they are read again. An OSTREL_TIER2_JOURNAL of "0" counts as unset.
const capture_environment& environment() {
    if (env.read) return env;
    env.read = true;
    auto value = [](const char* name) {
        const char* v = platform_getenv(name);
        return std::string(v != nullptr ? v : "");
    };
    env.manifest = value("OSTREL_TIER2_MANIFEST");
    env.journal = value("OSTREL_TIER2_JOURNAL");
    if (env.journal == "0") env.journal.clear();
    env.coverage_dir = value("OSTREL_COVERAGE_DIR");
    env.data_home = value("XDG_DATA_HOME");
    if (env.data_home.empty()) {
        const std::string home = value("HOME");
        env.data_home = home.empty() ? "." : home + "/.local/share";
    }
    const char* verbose = platform_getenv("OSTREL_TIER2_VERBOSE");
    // Any value not starting with '0' turns verbose on, "false" included.
    env.verbose = verbose != nullptr && verbose[0] != '0';
    return env;
}

// A null or empty hash given to tier2_begin_session leaves the session inactive, and checkpoints
// are then skipped.
bool active() { return state.rom_sha256[0] != '\0'; }

// Control characters, double quotes and backslashes become "_".
void store_identity(char* out, size_t capacity, const char* text) {
    // Copies at most capacity minus one characters and always terminates; null text gives "". E.g.
    // a"b with capacity 4 becomes a_b.
    size_t n = 0;
    for (; text != nullptr && text[n] != '\0' && n + 1 < capacity; n++) {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        out[n] = (c < 0x20 || c == 0x7F || c == '"' || c == '\\') ? '_' : char(c);
    }
    out[n] = '\0';
}

// Left empty when the executable's path is unknown, it cannot be opened, it is empty, or reading
// it passes 256 MiB.
void compute_build_digest() {
    const std::string exe = platform_exe_path();
    // Raw: the running program's own executable.
    FILE* f = exe.empty() ? nullptr : std::fopen(exe.c_str(), "rb");
    if (f == nullptr) return;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    bool too_big = false;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (bytes.size() > (256u << 20)) {
            too_big = true;
            break;
        }
    }
    std::fclose(f);
    if (bytes.empty() || too_big) return;
    uint8_t digest[32];
    sha256(bytes.data(), bytes.size(), digest);
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 32; i++) {
        state.build_digest[2 * i] = digits[digest[i] >> 4];
        state.build_digest[2 * i + 1] = digits[digest[i] & 15];
    }
    state.build_digest[64] = '\0';
}

// Null or empty becomes "unknown", the text is cut to 79 characters, and anything but ASCII
// letters, digits and '-' becomes '_'; e.g. "Super Game!" gives "Super_Game_".
std::string folder_title(const char* title) {
    std::string t = title != nullptr && title[0] != '\0' ? title : "unknown";
    if (t.size() > 79) t.resize(79);
    for (char& c : t) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!keep) c = '_';
    }
    return t;
}

// Succeeds whenever the folder exists afterwards, made now or already there; the creation error
// itself is ignored.
bool make_folder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

// Both paths are left empty, so checkpoints and the journal write nothing for this capture.
void path_failure() {
    state.manifest_path.clear();
    state.journal_path.clear();
    state.failed = true;
    std::fprintf(stderr, "[coverage] cannot create capture directory/path\n");
}

}  // namespace

// Every call counts a new capture and names it from folder title, UTC seconds, process id and
// count, e.g. Game_<seconds>_p42_s2. The build digest is hashed once, and only while capture is
// on.
void tier2_prepare(const char* title) {
    const int on = tier2_enabled();
    const capture_environment& e = environment();
    state.prepared = true;
    state.prepared_while_disabled = !on;
    if (on && state.build_digest[0] == '\0') compute_build_digest();

    const std::string folder = folder_title(title);
    state.capture_count += 1;
    int64_t now = 0;
    platform_utc_seconds(&now);
    char id[160];
    std::snprintf(id, sizeof id, "%s_%lld_p%ld_s%u", folder.c_str(), (long long)now, platform_process_id(),
                  state.capture_count);
    state.capture_id = id;

    std::string manifest;
    // A manifest path from OSTREL_TIER2_MANIFEST is reused by every capture, except that after a
    // failed archive this one capture writes to <path>.<id>.json and the flag is cleared.
    if (!e.manifest.empty()) {
        manifest = e.manifest;
        if (state.archive_failed) {
            manifest += "." + state.capture_id + ".json";
            state.archive_failed = false;
        }
    } else {
        // Otherwise the manifest is <coverage dir, else data
        // home>/ostrel-coverage/<title>/<id>.json; folders are made only while capture is on.
        const std::string coverage = (e.coverage_dir.empty() ? e.data_home : e.coverage_dir) + "/ostrel-coverage";
        const std::string title_folder = coverage + "/" + folder;
        if (coverage.size() >= max_path || title_folder.size() >= max_path ||
            (on && (!make_folder(coverage) || !make_folder(title_folder)))) {
            path_failure();
            return;
        }
        manifest = title_folder + "/" + state.capture_id + ".json";
    }
    // Without OSTREL_TIER2_JOURNAL the journal sits beside the manifest: x/id.json gives
    // x/id.jsonl, and a name without .json simply gets .jsonl added.
    std::string journal = e.journal;
    if (journal.empty()) {
        journal = manifest;
        if (journal.size() >= 5 && journal.compare(journal.size() - 5, 5, ".json") == 0) journal.resize(journal.size() - 5);
        journal += ".jsonl";
    }
    // Checked again because environment paths and the id can push the composed paths past
    // max_path.
    if (manifest.size() >= max_path || journal.size() >= max_path) {
        path_failure();
        return;
    }
    state.manifest_path = manifest;
    state.journal_path = journal;
    std::fprintf(stderr, "[coverage] %s (%s); export: %s\n", on ? "enabled" : "disabled", tier2_source(),
                 manifest.c_str());
}

namespace {

void prepare_once(const char* title) {
    if (!state.prepared) tier2_prepare(title);
}

// The pointer is cleared even when the close fails, so a close is never retried.
void journal_close() {
    if (state.journal == nullptr) return;
    if (std::fclose(state.journal) != 0) {
        std::fprintf(stderr, "[coverage] journal close failed\n");
        state.failed = true;
    }
    state.journal = nullptr;
}

void journal_close_at_exit() { journal_close(); }

// Returns null while capture is off, after any failure or with no journal path. The at-exit close
// is registered once per process and survives tier2_capture_reset.
FILE* open_journal(const char* title) {
    if (!tier2_enabled()) return nullptr;
    prepare_once(title);
    if (state.failed) return nullptr;
    if (state.journal != nullptr) return state.journal;
    if (state.journal_path.empty()) return nullptr;
    // Raw: a developer's coverage journal, appended to while the capture runs.
    state.journal = std::fopen(state.journal_path.c_str(), "a");
    if (state.journal == nullptr) {
        std::fprintf(stderr, "[coverage] cannot open journal: %s\n", state.journal_path.c_str());
        state.failed = true;
        return nullptr;
    }
    // Lines stay in a 64 KiB buffer until a flush, which tier2_tick does once a second.
    std::setvbuf(state.journal, nullptr, _IOFBF, 64 * 1024);
    if (!state.close_registered) state.close_registered = std::atexit(journal_close_at_exit) == 0;
    return state.journal;
}

void append_escaped(std::string* out, const char* text) {
    char escaped[1024];
    json_escape(text, escaped, sizeof escaped);
    out->append(escaped);
}

// The opening of one object, up to and including the identity's comma.
void header_json(std::string* out, const char* title, const char* kind) {
    prepare_once(title);
    char rom_title[128];
    store_identity(rom_title, sizeof rom_title, title != nullptr ? title : "unknown");
    text_out(out, "{\"schema\":\"ostrel tier2 %s v2\",\"capture_id\":\"", kind);
    append_escaped(out, state.capture_id.c_str());
    out->append("\",\"rom_title\":\"");
    append_escaped(out, rom_title);
    // Checkpoints advance the sequence before writing but journal lines do not, so a discovery
    // line carries the last checkpoint's sequence.
    text_out(out, "\",\"sequence\":%llu,\"identity\":{", (unsigned long long)state.sequence);
    const std::pair<const char*, const char*> identity[] = {
        {"rom_sha256", state.rom_sha256},         {"module_id", state.module_id},
        {"program_digest", state.program_digest}, {"build_digest", state.build_digest},
        {"generation_digest", state.generation_digest}, {"mapper", state.mapper},
    };
    bool first = true;
    for (const auto& [name, value] : identity) {
        text_out(out, "%s\"%s\":\"", first ? "" : ",", name);
        append_escaped(out, value);
        out->append("\"");
        first = false;
    }
    out->append("},");
}

// Builds the whole manifest in memory in a fixed order: header, counters, discoveries, RAM
// routines, costs, then checkpoint_complete. Skipped while capture is off or with no manifest
// path.
void write_checkpoint(const std::string& manifest, const char* title) {
    if (!tier2_enabled() || manifest.empty()) return;
    const std::string temp = manifest + ".tmp";
    // A temporary path over 1099 characters skips this checkpoint without a message.
    if (temp.size() > 1099) return;
    tier2_next_sequence();
    std::string text;
    header_json(&text, title, "coverage");
    text_out(&text,
             "\"total_tier_hits\":%ld,\"distinct_sites\":%d,\"overflowed_tuples\":%llu,"
             "\"journal_write_failures\":%llu,\"discoveries\":[",
             long(tier_hits), tier2_distinct_sites(), (unsigned long long)tier2_overflowed_tuples(),
             (unsigned long long)(state.journal_write_failures + (state.failed ? 1 : 0)));
    tier2_discoveries_json(&text, "  ");
    text_out(&text, "],\"ram_routines_overflow\":%llu,\"ram_routines\":[",
             (unsigned long long)tier2_ram_routines_overflow());
    tier2_ram_routines_json(&text, "  ");
    text_out(&text, "],\"dropped_cost_samples\":%llu,\"costs\":[", (unsigned long long)tier2_dropped_cost_samples());
    tier2_costs_json(&text);
    text.append("],\"checkpoint_complete\":true}\n");
    // The temporary file is synced before it replaces the manifest, so a
    // crash leaves the old checkpoint or the new one, never a torn file.
    if (!platform_write_file_synced(temp, text.data(), text.size())) {
        std::fprintf(stderr, "[coverage] cannot write checkpoint: %s\n", temp.c_str());
    } else if (!platform_move_replace(temp, manifest)) {
        std::fprintf(stderr, "[coverage] checkpoint failed; previous export retained: %s\n", manifest.c_str());
    }
    // The journal is flushed after every checkpoint attempt, a failed one included.
    tier2_journal_flush();
}

}  // namespace

void tier2_call_flush_hook() {
    if (state.flush_hook != nullptr) state.flush_hook();
}

// Called when capture turns on: a preparation made while off made no folders and no build digest,
// so it is dropped and the next write prepares again.
void tier2_forget_preparation_made_while_off() {
    if (!state.prepared_while_disabled) return;
    state.prepared = false;
    state.prepared_while_disabled = false;
}

const char* tier2_fallback_reason(uint32_t target, uint8_t mxe) {
    const char* reason = state.resolver != nullptr ? state.resolver(target, mxe) : nullptr;
    return reason != nullptr ? reason : "exact_entry_unavailable";
}

void tier2_set_entry_resolver(tier2_entry_resolver_fn resolver) { state.resolver = resolver; }
void tier2_set_flush_hook(tier2_flush_hook_fn hook) { state.flush_hook = hook; }

// Pre-increments, so the first checkpoint carries 1; a new session does not restart the count.
uint64_t tier2_next_sequence() { return ++state.sequence; }

// An unknown row writes nothing; a missing journal or a stream error counts one write failure.
void tier2_journal_append(int row) {
    const tier2_discovery* r = tier2_discovery_at(row);
    if (r == nullptr) return;
    const char* title = game_name_or_unknown();
    FILE* journal = open_journal(title);
    if (journal == nullptr) {
        state.journal_write_failures += 1;
        return;
    }
    std::string line;
    header_json(&line, title, "discovery");
    line.append("\"row\":");
    tier2_discovery_json(&line, *r);
    line.append("}\n");
    std::fwrite(line.data(), 1, line.size(), journal);
    if (std::ferror(journal)) state.journal_write_failures += 1;
}

void tier2_journal_flush() {
    if (state.journal == nullptr) return;
    if (std::fflush(state.journal) != 0) {
        std::fprintf(stderr, "[coverage] journal flush failed\n");
        state.failed = true;
    }
}

// Runs only inside a begun session with capture on; prepares first so the path is set, and with
// verbose on prints the path after each checkpoint.
void tier2_checkpoint(const char* title) {
    if (!tier2_enabled() || !active()) return;
    prepare_once(title);
    write_checkpoint(state.manifest_path, title);
    if (environment().verbose && !state.manifest_path.empty())
        std::fprintf(stderr, "[tier2] per-run coverage manifest: %s\n", state.manifest_path.c_str());
}

// Timed by whole UTC seconds: the first tick starts the timer, any new second flushes the journal,
// and a checkpoint runs once more than 4 seconds have passed, e.g. a timer started at t
// checkpoints at t+5.
void tier2_tick() {
    if (!tier2_capture_on) return;
    int64_t now = 0;
    platform_utc_seconds(&now);
    if (state.last_checkpoint_time == 0) state.last_checkpoint_time = now;
    if (now != state.last_flush_second) {
        tier2_journal_flush();
        state.last_flush_second = now;
    }
    if (now - state.last_checkpoint_time > 4) {
        tier2_checkpoint(game_name_or_unknown());
        state.last_checkpoint_time = now;
    }
}

void tier2_begin_session(const char* rom_sha256_hex, const char* module_id, const char* program_digest,
                         const char* mapper) {
    // An environment-only switch is in force before the first instruction.
    tier2_enabled();
    journal_close();
    const capture_environment& e = environment();
    // Archives only a prepared manifest from OSTREL_TIER2_MANIFEST that already exists, renaming
    // it to <path>.<old id>.previous.json so the new capture can reuse the path.
    if (active() && state.prepared && !state.manifest_path.empty() && !e.manifest.empty()) {
        std::error_code error;
        if (std::filesystem::exists(state.manifest_path, error)) {
            const std::string archive = state.manifest_path + "." + state.capture_id + ".previous.json";
            if (archive.size() >= max_path || !platform_move_replace(state.manifest_path, archive)) {
                std::fprintf(stderr, "[coverage] could not archive prior checkpoint: %s\n", state.manifest_path.c_str());
                state.archive_failed = true;
            }
        }
    }
    // Preparation is undone so the next write names a fresh capture under the new identity; only
    // the cost table is emptied here.
    state.prepared = false;
    state.prepared_while_disabled = false;
    state.manifest_path.clear();
    state.journal_path.clear();
    tier2_costs_clear();
    store_identity(state.rom_sha256, sizeof state.rom_sha256, rom_sha256_hex);
    // A null or empty module id is stored as "main"; other null strings are stored as "".
    store_identity(state.module_id, sizeof state.module_id,
                   module_id != nullptr && module_id[0] != '\0' ? module_id : "main");
    store_identity(state.program_digest, sizeof state.program_digest, program_digest);
    store_identity(state.mapper, sizeof state.mapper, mapper);
}

void tier2_set_generation_digest(const char* digest) {
    store_identity(state.generation_digest, sizeof state.generation_digest, digest);
}

// The identity stays after this, so the session still counts as active until the next begin or a
// reset.
void tier2_shutdown() {
    if (active()) tier2_checkpoint(game_name_or_unknown());
    tier2_tables_clear();
    state.journal_write_failures = 0;
}

const char* tier2_manifest_path() { return state.manifest_path.c_str(); }
const char* tier2_journal_path() { return state.journal_path.c_str(); }
const char* tier2_capture_id() { return state.capture_id.c_str(); }

// close_registered is kept because the atexit registration cannot be undone.
void tier2_capture_reset() {
    journal_close();
    tier2_tables_clear();
    tier2_costs_clear();
    const bool registered = state.close_registered;
    state = capture_state{};
    state.close_registered = registered;
    env = capture_environment{};
}
