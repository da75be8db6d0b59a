// Installing the code-generation jobs and running a fake generator.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/launcher/codegen/project_fixture.h"

namespace {

// One call seen by record_progress; the defaulted equality lets a whole expected sequence be
// compared with a single EXPECT_EQ.
struct progress_event {
    float fraction;
    std::string text;
    bool operator==(const progress_event&) const = default;
};
// Shared by every test that passes record_progress, so each such test clears it before the call it
// checks; it lives for the whole test binary.
std::vector<progress_event> progress_seen;
// Has the progress callback's shape; the job pointer is ignored and a null text is stored as
// "(none)" so a missing text still shows in a comparison.
void record_progress(launcher_job*, float fraction, const char* text) {
    progress_seen.push_back({fraction, text != nullptr ? text : "(none)"});
}

// Splits the generator's argv record on NUL bytes: each NUL ends one part, and the text after the
// last NUL, or the whole string if there is none, is the final part, so "a\0b" gives {"a","b"} and
// an empty string gives one empty part.
std::vector<std::string> split_nul(const std::string& bytes) {
    std::vector<std::string> parts;
    size_t begin = 0;
    for (;;) {
        size_t end = bytes.find('\0', begin);
        // With end at npos, substr runs to the end of the string; otherwise the length is end -
        // begin, e.g. begin 2 and end 5 take three bytes.
        parts.push_back(bytes.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) return parts;
        begin = end + 1;
    }
}

// Gives each test below the fake project tree, generator and toolchain pack that
// CodegenProjectTest builds.
class CodegenJobs : public CodegenProjectTest {};

// Checks the fields install fills for a valid project root, then that a known toolchain release
// removes the download blocker.
TEST_F(CodegenJobs, InstallFillsTheConfig) {
    launcher_config config{};
    install(&config);
    EXPECT_EQ(config.jobs_present, 1);
    EXPECT_EQ(config.toolchain_feature, 1);
    EXPECT_EQ(config.setup_prepare_step, 1);
    EXPECT_EQ(config.prepare_progress_fn, &codegen_generate_job);
    EXPECT_NE(config.rebuild_fn, nullptr);
    EXPECT_EQ(config.chain_rebuild, 1);
    EXPECT_EQ(config.restart_after_build, 1);
    EXPECT_STREQ(config.generate_label, "Generate & rebuild…");
    EXPECT_STREQ(config.setup_generate_step_label, "Generate C sources & rebuild") << "the wizard adds the number";
    EXPECT_EQ(config.force_setup, 0);
    // The program path is the root's build folder joined with the exe name that install passes by
    // default ("game").
    EXPECT_EQ(codegen_current_state().program_path, root_ + "/build/game");
    EXPECT_STREQ(config.toolchain_download_blocker, "Toolchain download is not available in this build.");
    EXPECT_EQ(config.rebuild_failure_text, nullptr);

    // Once a release is set, a fresh config gets no blocker; the first config had one because no
    // release was known yet.
    toolchain_set_release({"https://example.org/toolchains", "v1.4", std::string(64, 'a')});
    launcher_config with_release{};
    install(&with_release);
    EXPECT_EQ(with_release.toolchain_download_blocker, nullptr);
}

// Both the log and the .failed marker exist before install; the failure text is built from the log
// and the marker is consumed, so a second install reports nothing.
TEST_F(CodegenJobs, AFailedRebuildIsToldAtTheNextStartOnly) {
    make_folder(root_ + "/build");
    write_test_file(root_ + "/build/ostrel_rebuild.log", "Building...\nerror: no rule to make target\n");
    write_test_file(root_ + "/build/ostrel_rebuild.failed", "");
    launcher_config config{};
    install(&config);
    ASSERT_NE(config.rebuild_failure_text, nullptr);
    // Fixed heading, then the log's lines as written, then "Log: " with the log's full path.
    EXPECT_STREQ(config.rebuild_failure_text, ("The last rebuild failed.\nBuilding...\nerror: no rule to make target\n"
                                               "Log: " + root_ + "/build/ostrel_rebuild.log").c_str());
    launcher_config next{};
    install(&next);
    EXPECT_EQ(next.rebuild_failure_text, nullptr);
}

// With no root found, codegen_generate_job still returns 0 and fills the error buffer instead of
// running anything.
TEST_F(CodegenJobs, NoRootNoJobs) {
    launcher_config config{};
    // Without the marker next to the generator the folder is no project root.
    std::remove((root_ + "/recomp/bank00.cfg").c_str());
    install(&config);
    EXPECT_EQ(config.jobs_present, 0);
    EXPECT_EQ(config.prepare_progress_fn, nullptr);
    char error[128];
    // A null output buffer of size zero and no progress callback: only the error buffer is
    // written.
    EXPECT_EQ(codegen_generate_job("rom.sfc", nullptr, 0, error, sizeof error, nullptr, nullptr), 0);
    EXPECT_STREQ(error, "Local codegen tools are not available.");
}

// The variable is cleared so the root must be looked for from the working folder; starting two
// folders below the root finds none, so the search does not climb to it.
TEST_F(CodegenJobs, RootAboveTheCurrentFolderIsNotFound) {
    platform_setenv("OSTREL_PROJECT_ROOT", nullptr);
    std::string below = root_ + "/some/folder";
    make_folder(below);
    std::string here = std::filesystem::current_path().string();
    // The working folder goes back right after install, before any check that could end the test
    // early.
    ASSERT_EQ(chdir(below.c_str()), 0);
    launcher_config config{};
    install(&config);
    ASSERT_EQ(chdir(here.c_str()), 0);
    EXPECT_EQ(config.jobs_present, 0);
}

// Setup is forced only when the variable is exactly "1" or the dispatch_v2.c marker is missing;
// unset, "0" and empty leave it off, and every forced case also requires generation.
TEST_F(CodegenJobs, ForcedSetup) {
    struct force_case {
        bool marker;
        const char* variable;
        int forced;
    };
    const force_case cases[] = {{true, nullptr, 0}, {true, "0", 0}, {true, "", 0},
                                {true, "1", 1},     {false, nullptr, 1}};
    for (const force_case& c : cases) {
        // The missing-marker case is last because the file is removed and never written back, so
        // any later case would lack it too.
        if (!c.marker) std::remove((root_ + "/src/gen/dispatch_v2.c").c_str());
        platform_setenv("OSTREL_FORCE_SETUP", c.variable);
        launcher_config config{};
        install(&config);
        EXPECT_EQ(config.force_setup, c.forced) << (c.variable ? c.variable : "unset");
        EXPECT_EQ(config.generation_required, c.forced);
    }
}

// The ROM name holds blanks, quotes, a dollar sign and a command substitution; it must reach the
// generator as one argument, made absolute and normalized, and the $(touch pwned) must never run.
TEST_F(CodegenJobs, GeneratorGetsExactArgumentsAndTheOverlay) {
    launcher_config config{};
    install(&config);
    ASSERT_EQ(config.jobs_present, 1);
    const std::string rom = "-a rom \"quoted\" $(touch pwned) 'x'.sfc";
    std::string expected_rom = std::filesystem::absolute(rom).lexically_normal().string();
    progress_seen.clear();
    char output[512] = "", error[512] = "";
    ASSERT_EQ(codegen_generate_job(rom.c_str(), output, sizeof output, error, sizeof error, record_progress, nullptr),
              1)
        << error;
    // The output buffer returns the ROM path as given, not the absolute form passed to the
    // generator.
    EXPECT_EQ(std::string(output), rom);
    std::vector<std::string> expected = {root_ + "/ostrel/ostrel_cli.py",
                                         "generate",
                                         "--project-root",
                                         root_,
                                         "--rom",
                                         expected_rom,
                                         "--cfg-dir",
                                         "recomp",
                                         "--out-dir",
                                         "src/gen",
                                         "--funcs-h",
                                         "recomp/funcs.h",
                                         "--cfg-roots",
                                         "--json-progress"};
    // The first entry is the script path as Python's sys.argv holds it; the rest must match one
    // for one, in this order.
    EXPECT_EQ(split_nul(read_test_file(root_ + "/argv.bin")), expected);
    EXPECT_FALSE(file_exists(root_ + "/pwned"));
    // The generator ran in the project root, with user site packages off and CC and the toolchain
    // folder taken from the pack.
    EXPECT_EQ(read_test_file(root_ + "/seen.txt"), root_ + "\nPYTHONNOUSERSITE=1\nCC=" + pack_ +
                                                       "/bin/clang\nHALVEX_TOOLCHAIN_DIR=" + pack_ + "\n");
    // A start event at 0.02, each phase with its pct and its message when it has one ("Emitting C"
    // over "emit"), log events at -1, the final "done" line that had no newline, and a closing
    // 1.0; the plain text line makes no event.
    std::vector<progress_event> events = {
        {0.02f, "Starting ostrel generate…"}, {0.5f, "lift"},  {0.75f, "Emitting C"},
        {-1.0f, "wrote 12 files"},           {-1.0f, "done"}, {1.0f, "Generate complete"},
    };
    EXPECT_EQ(progress_seen, events);
    // The log gets a heading, then log messages and plain lines, with the plain line's trailing
    // carriage return gone.
    EXPECT_NE(read_test_file(root_ + "/build/ostrel_rebuild.log").find("==== ostrel generate ====\nwrote 12 files\nplain text line\n"),
              std::string::npos);
}

// Exit code 3 maps to a fixed verification text; other failures give the exit code, any hint,
// recent error lines and the log path.
TEST_F(CodegenJobs, ExitCodesGiveTheirTexts) {
    launcher_config config{};
    install(&config);
    char error[512];
    platform_setenv("MOSSEL_FAKE_GENERATOR", "3");
    EXPECT_EQ(codegen_generate_job("rom.sfc", nullptr, 0, error, sizeof error, nullptr, nullptr), 0);
    EXPECT_STREQ(error, "ROM verification failed (wrong dump).");

    platform_setenv("MOSSEL_FAKE_GENERATOR", "errors");
    progress_seen.clear();
    EXPECT_EQ(codegen_generate_job("rom.sfc", nullptr, 0, error, sizeof error, record_progress, nullptr), 0);
    std::string log = root_ + "/build/ostrel_rebuild.log";
    // The hint appears only in the "errors" run, whose output holds the ninja "still dirty" line;
    // the message shows just the two newest error lines, newest first.
    EXPECT_EQ(std::string(error),
              "ostrel generate failed (exit 2).\nFiles in this folder are dated in the future (zip from another time "
              "zone). In this folder run: find . -exec touch {} +\nerror 7\nerror 6\nLog: " + log);
    // Six lines are kept: the seventh pushed the first out.
    const codegen_state& state = codegen_current_state();
    // Error lines are kept in a six-entry window: seven arrive, error 1 drops out, so slot 0 holds
    // error 2 and slot 5 error 7.
    EXPECT_EQ(state.error_line_count, 6);
    EXPECT_EQ(state.error_lines[0], "error 2");
    EXPECT_EQ(state.error_lines[5], "error 7");

    platform_setenv("MOSSEL_FAKE_GENERATOR", "2");
    EXPECT_EQ(codegen_generate_job("rom.sfc", nullptr, 0, error, sizeof error, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(error), "ostrel generate failed (exit 2).\nLog: " + log);
    // An empty ROM path gets its own text rather than a generator exit code.
    EXPECT_EQ(codegen_generate_job("", nullptr, 0, error, sizeof error, nullptr, nullptr), 0);
    EXPECT_STREQ(error, "No ROM selected.");
}

// A phase with a numeric pct gives that fraction and one without a number gives -1; other events,
// an empty log message and broken JSON give no progress at all.
TEST_F(CodegenJobs, EventLines) {
    progress_seen.clear();
    codegen_parse_event_line(R"({"event":"phase","phase":"lift","pct":0.5})", record_progress, nullptr);
    codegen_parse_event_line(R"({"event":"phase","phase":"x","pct":"half"})", record_progress, nullptr);
    codegen_parse_event_line(R"({"event":"other","message":"m"})", record_progress, nullptr);
    codegen_parse_event_line(R"({"event":"log","message":""})", record_progress, nullptr);
    codegen_parse_event_line(R"({"event":"phase","phase":"broken)", record_progress, nullptr);
    std::vector<progress_event> expected = {{0.5f, "lift"}, {-1.0f, "x"}};
    EXPECT_EQ(progress_seen, expected);
}

}  // namespace
