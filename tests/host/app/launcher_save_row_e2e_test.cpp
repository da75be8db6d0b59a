// The built program's launcher, driven by a script as a player would: an
// Import on the Save row, then a second Import clicked at the same spot.
// The result line the first one leaves under the row moves nothing, so the
// second click lands on Import too.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/host/desktop_program_runner.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_paths.h"

namespace {

// A desktop file picker that answers its Nth run with the Nth line of
// "answers" and counts its runs (shell built-ins only: PATH holds nothing else).
void write_fake_picker(const std::string& dir, const std::vector<std::string>& answers) {
    std::string lines;
    for (const std::string& answer : answers) lines += answer + "\n";
    write_test_file(dir + "/answers", lines);
    write_test_file(dir + "/zenity",
                    "#!/bin/sh\n"
                    "d=\"$FAKE_DIALOG_DIR\"\n"
                    "n=0\n"
                    "[ -f \"$d/count\" ] && IFS= read -r n < \"$d/count\"\n"
                    "n=$((n + 1))\n"
                    "echo \"$n\" > \"$d/count\"\n"
                    "i=0\n"
                    "while IFS= read -r line; do\n"
                    "  i=$((i + 1))\n"
                    "  if [ \"$i\" -eq \"$n\" ]; then printf '%s\\n' \"$line\"; exit 0; fi\n"
                    "done < \"$d/answers\"\n"
                    "exit 1\n");
    chmod((dir + "/zenity").c_str(), 0755);
}

TEST(LauncherSaveRowE2E, ASecondImportClickedWhereTheFirstWasLands) {
    if (desktop_program_path().empty()) GTEST_SKIP() << "build the mossel3 target first";
    gl_test_context probe;
    if (!probe.open()) GTEST_SKIP() << "OpenGL is not available here (" << probe.failure << ")";

    const std::string files = test_temp_dir("save_row_e2e_files");
    const std::string picker = test_temp_dir("save_row_e2e_picker");
    const std::string program = test_temp_dir("save_row_e2e_program");
    // The test cartridge has 8 KiB of battery RAM.
    const std::string first(8192, '\x01'), second(8192, '\x02');
    write_test_file(files + "/first.srm", first);
    write_test_file(files + "/second.srm", second);
    write_fake_picker(picker, {files + "/first.srm", files + "/second.srm"});

    // Import sits at (265, 677) of the 1100 x 880 window; the picker runs
    // within the click's frame, so each click's Import is done before the next.
    const std::string script = "wait:3;click:265,677;wait:3;click:265,677;wait:3;quit";
    const program_result run = desktop_program_run_in_within(
        program, {"--launcher", test_rom_path("lorom", "frame_irq")},
        {{"SDL_VIDEODRIVER", "offscreen"},
         {"SDL_AUDIODRIVER", "dummy"},
         {"QMT_TEST_HIDDEN", "1"},
         {"QMT_FORCE_USABLE_BOUNDS", "4000x4000"},
         {"QMT_SCRIPT", script},
         {"PATH", picker},
         {"FAKE_DIALOG_DIR", picker},
         {"ASAN_OPTIONS", desktop_program_asan_options_without_leak_check()}},
        60000);
    ASSERT_EQ(run.term_signal, 0) << "the scripted launcher did not end within 60 s:\n" << run.err;
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Read once the program has ended: both Imports landed, the second
    // keeping the first as the backup.
    const auto which = [&](const std::string& path) {
        const std::string bytes = read_test_file(path);
        return bytes == first ? "first.srm" : bytes == second ? "second.srm" : "neither";
    };
    EXPECT_EQ(read_test_file(picker + "/count"), "2\n") << "picker runs\n" << run.err;
    EXPECT_STREQ(which(program + "/saves/save.srm"), "second.srm") << run.err;
    EXPECT_STREQ(which(program + "/saves/save.srm.bak"), "first.srm") << run.err;
}

}  // namespace
