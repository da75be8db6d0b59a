// The launcher's verdict on one file for starts that skip its window: what
// the home page would show for that file, whatever rom.cfg remembers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/rom/launcher_records.h"
#include "launcher/core/play/launch_readiness.h"
#include "tests/support/long_path.h"
#include "tests/support/temp_working_folder.h"
#include "tests/support/test_paths.h"

namespace {

struct file_verdict_case {
    const char* what;
    std::string path;
    bool playable, archive, unreadable;
    const char* caption;
    const char* reason_start;  // "": no reason given
};

void expect_file_verdict(const launcher_config* config, const file_verdict_case& c) {
    SCOPED_TRACE(c.what);
    launcher_file_verdict verdict;
    launcher_judge_file(config, c.path.c_str(), &verdict);
    EXPECT_EQ(verdict.playable, c.playable);
    EXPECT_EQ(verdict.archive, c.archive);
    EXPECT_EQ(verdict.unreadable, c.unreadable);
    EXPECT_STREQ(verdict.caption, c.caption);
    if (c.reason_start[0] == '\0') EXPECT_STREQ(verdict.reason, "");
    else EXPECT_EQ(std::string(verdict.reason).rfind(c.reason_start, 0), 0u) << verdict.reason;
}

TEST(FileVerdict, TheHomePagesVerdictOnTheGivenFileOnly) {
    temp_working_folder work("file_verdict");
    const std::string zip = work.file("z.sfc"), plain = work.file("plain.sfc"), empty = work.file("empty.sfc");
    write_test_file(zip, std::string("PK\x03\x04", 4) + std::string(4096, 'z'));
    write_test_file(plain, std::string(32768, '\x42'));
    write_test_file(empty, "");
    // What the load step refuses for its size, PLAY refuses with its reason.
    const std::string tiny = work.file("tiny.sfc"), huge = work.file("huge.sfc");
    write_test_file(tiny, std::string(100, '\x42'));
    write_test_file(huge, "x");
    std::filesystem::resize_file(huge, (uint64_t(64) << 20) + 1);  // sparse, so cheap
    // A start that names a missing file must not get the remembered one.
    write_test_file("rom.cfg", plain + "\n");
    auto config = std::make_unique<launcher_config>();
    config->console_name = "SUPER NINTENDO";

    const file_verdict_case without_digests[] = {
        {"an archive", zip, false, true, false, "Archive, not a ROM", "This is a ZIP archive, not a ROM."},
        {"a plausible ROM", plain, true, false, false, "ROM not verified", ""},
        {"an empty file", empty, false, false, true, "ROM unreadable", "This file is empty."},
        {"a file too short to be a ROM", tiny, false, false, true, "ROM unreadable",
         "This file is too short to be a ROM (100 bytes, at least 32768 needed)."},
        {"a file too large to be a ROM", huge, false, false, true, "ROM unreadable",
         "This file is too large to be a ROM (more than 64 MiB)."},
        {"a missing file", work.file("gone.sfc"), false, false, true, "ROM unreadable", "This file could not be opened."},
    };
    for (const file_verdict_case& c : without_digests) expect_file_verdict(config.get(), c);
    expect_file_verdict(nullptr, without_digests[0]);

    // With a digest to match, the plausible ROM no longer plays; the archive
    // is still told apart.
    config->has_expected_crc32 = 1;
    config->expected_crc32 = 0x12345678;
    expect_file_verdict(config.get(), {"a ROM that is not the dump", plain, false, false, false, "ROM not recognized",
                                       "This file matches no known dump"});
    expect_file_verdict(config.get(), without_digests[0]);
}

// A path longer than the launcher holds is judged as the launcher would
// show it, not as the game at its first 511 characters: a start that skips
// the launcher does not boot or remember it on that verdict. The judging
// itself says nothing: the start that asks may run the file itself.
TEST(FileVerdict, APathTooLongToHoldIsUnreadableNotTheGameAtItsCut) {
    temp_working_folder work("file_verdict_long");
    const std::string rom(32768, '\x42');
    const std::string held = path_of_length(work.path, 600);
    write_test_file(held, rom);
    write_test_file(held.substr(0, 511), rom);
    testing::internal::CaptureStderr();
    expect_file_verdict(nullptr, {"a path of 600 characters", held, false, false, true, "ROM unreadable",
                                  "The ROM's path is longer than 511 characters"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
