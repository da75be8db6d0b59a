/*
 * Takes over a match another process negotiated. The record path comes from an environment
 * variable, which is cleared at once. The record is read whole and handed to the netplay provider,
 * then the settled session is fetched and checked. The mods provider must agree before the match
 * is acknowledged and copied into the settings. Success or the reason for failure is printed and
 * written to the record's status file for the waiting process.
 */
#include "launcher/core/handoff/netplay_launch_handoff.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "host/rom/launcher_records.h"
#include "launcher/core/files/status_file.h"
#include "launcher/core/launcher_text.h"
#include "mods/provider/mod_provider.h"
#include "platform/env.h"
#include "platform/files/regular_file.h"

namespace {

// Records above 4 MiB are refused, as are empty ones.
constexpr long record_limit = 4L * 1024 * 1024;
// The lobby's seats: 8 players and 4 spectator places.
constexpr int32_t seat_limit = 12;

// Reasons are cut to the buffer: a long record path must not lose the text.
void record_reason(char* reason, size_t reason_size, const char* format, const char* path) {
    // Only an encoding error falls back to the bare format; a long path is simply cut to fit.
    if (snprintf(reason, reason_size, format, path) < 0) text_copy(reason, reason_size, format);
}

// Reads the whole record into a NUL-terminated text; false with the reason.
bool read_record(const char* path, std::vector<char>* text, char* reason, size_t reason_size) {
    std::FILE* file = platform_open_regular_file(path, UINT64_MAX);
    if (!file) {
        record_reason(reason, reason_size, "cannot read the launch record %s", path);
        return false;
    }
    long size = -1;
    // The size is taken by seeking to the end; any failure of the seeks or ftell gives the same
    // message.
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        record_reason(reason, reason_size, "cannot read the launch record %s", path);
        return false;
    }
    if (size < 1 || size > record_limit) {
        std::fclose(file);
        record_reason(reason, reason_size, "the launch record %s is empty or too large", path);
        return false;
    }
    // One extra zero byte terminates the text for np_accept_launch_record.
    text->assign(size_t(size) + 1, 0);
    const size_t got = std::fread(text->data(), 1, size_t(size), file);
    std::fclose(file);
    if (got != size_t(size)) {
        record_reason(reason, reason_size, "cannot read the launch record %s", path);
        return false;
    }
    return true;
}

// Runs the steps in order and stops at the first failure with its reason. Settings are changed
// only at the end, so a failed handoff leaves them as they were.
bool settle(launcher_settings* settings, const launcher_config* config, const char* record_path,
            const char* rom_hint, netplay_session* session, char* reason, size_t reason_size) {
    const netplay_provider* np = config ? config->netplay : nullptr;
    // Only these two callbacks are required; np_error_code and np_match_ack are used when present.
    if (!np || !np->np_accept_launch_record || !np->np_session_get) {
        text_copy(reason, reason_size,
                  "this build of the game cannot start a match it did not negotiate itself; update the game");
        return false;
    }
    std::vector<char> text;
    if (!read_record(record_path, &text, reason, reason_size)) return false;
    char refused[512] = {};
    if (np->np_accept_launch_record(np->user_data, text.data(), refused, sizeof refused) != 0) {
        // Terminated in case the provider filled the buffer; an empty refusal gets a generic
        // reason.
        refused[sizeof refused - 1] = 0;
        text_copy(reason, reason_size, refused[0] ? refused : "the game refused the launch record");
        return false;
    }
    // Zeroed so that fields the provider leaves alone read as zero.
    memset(session, 0, sizeof *session);
    // Only a live match with a seat the lobby can have is taken into the
    // settings: the provider's record is not trusted blindly.
    if (!np->np_session_get(np->user_data, session) || !session->active || session->local_seat >= seat_limit) {
        const char* code = np->np_error_code ? np->np_error_code(np->user_data) : nullptr;
        const bool has_code = code && *code;
        // The provider's error code, when it has one, follows a colon; otherwise the sentence ends
        // there.
        snprintf(reason, reason_size, "the game could not settle the match%s%s", has_code ? ": " : "",
                 has_code ? code : "");
        return false;
    }
    const mod_provider* mods = config->mods;
    // The mods provider is optional; when present, its refusal stops the match before it is
    // acknowledged.
    if (mods && mods->provider_netplay_commit &&
        !mods->provider_netplay_commit(mods->user_data, rom_hint ? rom_hint : "")) {
        text_copy(reason, reason_size, "the game's mods could not be cleared for the match");
        return false;
    }
    // The acknowledgement comes only after every check above has passed.
    if (np->np_match_ack) np->np_match_ack(np->user_data);
    if (settings) settings->netplay_session = *session;
    return true;
}

}  // namespace

// Returns 0 when the environment names no record, meaning an ordinary start. Otherwise it returns
// 1 with *result set to 1 for failure or 0 for success, and writes the status file beside the
// record either way.
int netplay_launch_handoff(launcher_settings* settings, const launcher_config* config, const char* rom_hint,
                           char* out_path, size_t out_size, int* result) {
    const char* value = platform_getenv(netplay_launch_variable);
    if (!value || !*value) return 0;
    char record_path[1024];
    // Copied before the variable is cleared, since the setenv below may change the storage value
    // points into.
    text_copy(record_path, sizeof record_path, value);
    // A restarted program must not take the same record again.
    platform_setenv(netplay_launch_variable, "");
    // Set to failure first, so every failing path below reports 1.
    if (result) *result = 1;

    char reason[512] = {};
    netplay_session session;
    if (!settle(settings, config, record_path, rom_hint, &session, reason, sizeof reason)) {
        std::fprintf(stderr, "netplay handoff: %s\n", reason);
        write_status_file(record_path, false, reason);
        return 1;
    }
    // The hint becomes the path to start only on success.
    if (out_path && out_size > 0 && rom_hint) text_copy(out_path, out_size, rom_hint);
    std::fprintf(stderr, "netplay handoff: %s -> session %u, slot %d\n", record_path, unsigned(session.session_id),
                 int(session.local_seat));
    write_status_file(record_path, true, nullptr);
    if (result) *result = 0;
    return 1;
}
