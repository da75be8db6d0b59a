/*
 * Tests the netplay launch handoff, which reads a launch record named by an environment variable,
 * passes it to the netplay provider and mod provider through a launcher_config, and reports the
 * outcome. A table of cases each alters fresh fakes, the config or the record text, and one shared
 * loop checks every observable result. Those results are the return value, the result code, the
 * JSON `.status` file written next to the record, the stderr line, the session copied into
 * settings, the ROM path buffer and the provider acknowledgement. The variable must be set before
 * each call and is left empty afterwards, which the last test checks from a child process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "host/rom/launcher_records.h"
#include "launcher/core/handoff/netplay_launch_handoff.h"
#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/fake_mod_provider.h"
#include "tests/support/fake_netplay_provider.h"
#include "tests/support/json_check.h"
#include "tests/support/test_paths.h"

namespace {

// One row of the outcome table: `what` labels the failure trace, `setup` edits the defaults before
// the record is written, and an empty `reason` means the handoff must succeed.
struct handoff_case {
    const char* what;
    std::function<void(fake_netplay_provider&, fake_mod_provider&, launcher_config&, std::string& record)> setup;
    std::string reason;  // "" for success; "%s" stands for the record path
};

// Replaces only the first "%s", so "the launch record %s is empty or too large" with path
// "/t/match.record" becomes "the launch record /t/match.record is empty or too large"; text
// without "%s" comes back unchanged.
std::string with_path(std::string text, const std::string& path) {
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, path);
    return text;
}

// With the variable unset or set to "" the handoff returns 0 and leaves `result` at -1, even with
// no config or output buffer, so the caller goes on to run the launcher normally.
TEST(NetplayLaunchHandoff, UnsetOrEmptyVariableLeavesTheLauncherToRun) {
    launcher_settings settings{};
    int result = -1;
    platform_setenv(netplay_launch_variable, nullptr);
    EXPECT_EQ(netplay_launch_handoff(&settings, nullptr, "/g.sfc", nullptr, 0, &result), 0);
    platform_setenv(netplay_launch_variable, "");
    EXPECT_EQ(netplay_launch_handoff(&settings, nullptr, "/g.sfc", nullptr, 0, &result), 0);
    EXPECT_EQ(result, -1);
}

TEST(NetplayLaunchHandoff, EachOutcomeWritesItsStatusFile) {
    const std::string no_provider =
        "this build of the game cannot start a match it did not negotiate itself; update the game";
    // The rows pin the edges: a record of exactly 4 MiB passes while 4 MiB + 1 and empty fail,
    // seats 11 and -1 pass while 12 fails, and a missing provider and a provider lacking
    // np_accept_launch_record give the same message.
    const handoff_case cases[] = {
        {"success", [](auto&, auto&, auto&, auto&) {}, ""},
        {"no provider", [](auto&, auto&, launcher_config& c, auto&) { c.netplay = nullptr; }, no_provider},
        {"provider without the slots",
         [](fake_netplay_provider& np, auto&, auto&, auto&) { np.table.np_accept_launch_record = nullptr; },
         no_provider},
        {"empty record", [](auto&, auto&, auto&, std::string& r) { r.clear(); },
         "the launch record %s is empty or too large"},
        {"record of 4 MiB + 1", [](auto&, auto&, auto&, std::string& r) { r.assign(4 * 1024 * 1024 + 1, 'x'); },
         "the launch record %s is empty or too large"},
        {"record of 4 MiB", [](auto&, auto&, auto&, std::string& r) { r.assign(4 * 1024 * 1024, 'x'); }, ""},
        {"refused with a reason",
         [](fake_netplay_provider& np, auto&, auto&, auto&) {
             // The refusal holds a quote and a tab so the loop can check that the status file
             // blanks control bytes while stderr keeps them.
             np.accept_result = 1;
             np.refusal = "room \"A\"\tclosed";
         },
         "room \"A\"\tclosed"},
        {"refused without a reason", [](fake_netplay_provider& np, auto&, auto&, auto&) { np.accept_result = 1; },
         "the game refused the launch record"},
        {"no session", [](fake_netplay_provider& np, auto&, auto&, auto&) { np.session_result = 0; },
         "the game could not settle the match"},
        {"inactive session with a code",
         [](fake_netplay_provider& np, auto&, auto&, auto&) {
             np.session.active = 0;
             np.error_code = "E42";
         },
         "the game could not settle the match: E42"},
        {"seat 12", [](fake_netplay_provider& np, auto&, auto&, auto&) { np.session.local_seat = 12; },
         "the game could not settle the match"},
        {"seat 11", [](fake_netplay_provider& np, auto&, auto&, auto&) { np.session.local_seat = 11; }, ""},
        {"unknown seat", [](fake_netplay_provider& np, auto&, auto&, auto&) { np.session.local_seat = -1; }, ""},
        {"mods refusing", [](auto&, fake_mod_provider& mods, auto&, auto&) { mods.netplay_commit_result = 0; },
         "the game's mods could not be cleared for the match"},
    };
    // Each case builds its own fakes and config, so a setup change never carries into the next
    // row.
    for (const handoff_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = test_temp_dir("netplay_handoff");
        const std::string record_path = dir + "/match.record";
        fake_netplay_provider np;
        fake_mod_provider mods;
        launcher_config config{};
        config.netplay = &np.table;
        config.mods = &mods.table;
        std::string record = "match 1";
        c.setup(np, mods, config, record);
        write_test_file(record_path, record);
        const std::string reason = with_path(c.reason, record_path);

        launcher_settings settings{};
        // Sixteen bytes holds 15 characters plus the terminator, short enough that the success
        // path must cut the ROM path; failures must leave "unchanged" in place.
        char out[16] = "unchanged";
        int result = -1;
        platform_setenv(netplay_launch_variable, record_path.c_str());
        testing::internal::CaptureStderr();
        // Every case, success or failure, returns 1, meaning the handoff took over; success and
        // failure differ only in `result`, 0 or 1.
        EXPECT_EQ(netplay_launch_handoff(&settings, &config, "/games/a-long-name.sfc", out, sizeof out, &result), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        const char* left = platform_getenv(netplay_launch_variable);
        // The variable must be left set but empty, not unset, which the last test relies on when
        // it reads a child's environment.
        EXPECT_TRUE(left && !*left);

        std::string status;
        ASSERT_TRUE(read_file_bytes(record_path + ".status", &status));
        ASSERT_FALSE(status.empty());
        EXPECT_EQ(status.back(), '\n');
        json_value json;
        std::string error;
        ASSERT_TRUE(json_parse(status, &json, &error)) << error << ": " << status;
        ASSERT_NE(json.find("ok"), nullptr);
        // "ok" is true exactly when the case expects no reason.
        EXPECT_EQ(json.find("ok")->flag, reason.empty());
        if (reason.empty()) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(json.keys().size(), 1u);
            // A byte-for-byte compare shows the provider's whole session struct landed in settings
            // unchanged.
            EXPECT_EQ(std::memcmp(&settings.netplay_session, &np.session, sizeof np.session), 0);
            // "/games/a-long-name.sfc" cut to 15 characters gives "/games/a-long-n".
            EXPECT_STREQ(out, "/games/a-long-n");  // cut to the buffer
            EXPECT_EQ(np.acks, 1);
            EXPECT_EQ(np.record, record);
            EXPECT_EQ(mods.last_path, "/games/a-long-name.sfc");
            // Success logs one stderr line naming the session and the local seat, which is 11 or
            // -1 in the seat rows.
            EXPECT_EQ(err, "netplay handoff: " + record_path + " -> session 77, slot " +
                               std::to_string(np.session.local_seat) + "\n");
        } else {
            EXPECT_EQ(result, 1);
            // Bytes below 32 become spaces, so "room \"A\"\tclosed" is expected in "why" as "room
            // \"A\" closed", while stderr keeps the tab.
            std::string blanked = reason;
            for (char& ch : blanked)
                if (static_cast<unsigned char>(ch) < 32) ch = ' ';
            ASSERT_NE(json.find("why"), nullptr);
            EXPECT_EQ(json.find("why")->text, blanked);
            EXPECT_EQ(err, "netplay handoff: " + reason + "\n");
            EXPECT_EQ(settings.netplay_session.active, 0);
            EXPECT_STREQ(out, "unchanged");
            EXPECT_EQ(np.acks, 0);
        }
    }
}

// A record path that does not exist is still handled: result 1 and a status file beside the
// missing record carrying the "cannot read" reason, built with no output buffer and no ROM path.
TEST(NetplayLaunchHandoff, AnUnreadableRecordAndChildProcessesSeeTheVariableEmpty) {
    const std::string record_path = test_temp_dir("netplay_handoff_missing") + "/gone.record";
    fake_netplay_provider np;
    launcher_config config{};
    config.netplay = &np.table;
    launcher_settings settings{};
    int result = -1;
    platform_setenv(netplay_launch_variable, record_path.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(netplay_launch_handoff(&settings, &config, nullptr, nullptr, 0, &result), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 1);
    std::string status;
    ASSERT_TRUE(read_file_bytes(record_path + ".status", &status));
    json_value json;
    std::string error;
    ASSERT_TRUE(json_parse(status, &json, &error)) << error;
    ASSERT_NE(json.find("why"), nullptr);
    EXPECT_EQ(json.find("why")->text, "cannot read the launch record " + record_path);

    std::string env;
    ASSERT_EQ(platform_run_capture({"env"}, &env), 0);
    // The leading newline makes the match a whole line, so the variable is empty rather than
    // merely ending some longer name; this assumes it is not the first line of env's output.
    EXPECT_NE(env.find("\nRECOMP_NETPLAY_LAUNCH=\n"), std::string::npos);
    // Unsets the variable so later tests start without a pending handoff.
    platform_setenv(netplay_launch_variable, nullptr);
}

}  // namespace
