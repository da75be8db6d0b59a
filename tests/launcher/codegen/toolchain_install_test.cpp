// Installing a pack from a chosen zip and from the pinned release.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/launcher/codegen/codegen_fixture.h"
#include "tests/launcher/codegen/local_http_server.h"

namespace {

// Entry name and content pairs for make_zip; bin/cmake is the path the unpack step looks for, as
// the nopack case's expected text shows.
const std::pair<std::string, std::string> cmake_entry = {"bin/cmake", "#!/bin/sh\n"};
const std::pair<std::string, std::string> clang_entry = {"bin/clang", "#!/bin/sh\n"};

// SetUp leaves PATH pointing at an empty folder, so any test that unpacks a zip must call
// with_system_path first or the extractor will not be found.
class ToolchainInstall : public CodegenEnvTest {
protected:
    void SetUp() override {
        CodegenEnvTest::SetUp();
        base_ = test_temp_dir("toolchain_install");
        cache_ = base_ + "/cache";
        // Every install in these tests lands under cache_; the checks below look for cache_ +
        // "/offline/..." after a chosen zip, and for cache_ + "/latest/..." and cache_ + "/dl/..."
        // after a download.
        platform_setenv("HALVEX_TOOLCHAIN_CACHE", cache_.c_str());
        // Python comes from the variable, so only cmake and clang are needed.
        python_ = base_ + "/python3";
        write_tool(python_);
        platform_setenv("PYTHON", python_.c_str());
        // No tools on PATH: only a pack makes the check pass.
        std::string empty = base_ + "/empty-bin";
        // The folder exists so the PATH entry is real, but it holds nothing, so no cmake, clang or
        // python3 can be found through PATH.
        make_folder(empty);
        platform_setenv("PATH", empty.c_str());
    }
    // Unpacking needs unzip from the system.
    static void with_system_path() { platform_setenv("PATH", "/usr/bin:/bin"); }

    std::string base_, cache_, python_;
};

// Each case builds a zip and unpacks it over a destination that already holds a marker file, then
// checks the return value, the error text and whether the marker survived.
TEST_F(ToolchainInstall, ZipLayoutsAndBadArchives) {
    with_system_path();
    std::string destination = base_ + "/dest";
    char error[256];
    // result is the expected return of toolchain_unpack_zip (1 on success, 0 on failure); text is
    // the expected error and is empty for the cases that succeed.
    struct zip_case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        int result;
        const char* text;
    };
    // The nested case shows a pack under any single top folder is accepted; the link case, by its
    // expected text, is refused as unsafe in the same way as the dotdot and absolute paths.
    const zip_case cases[] = {
        {"top", {cmake_entry, clang_entry}, 1, ""},
        {"nested", {{"other-name/bin/cmake", "x"}}, 1, ""},
        {"nopack", {{"readme.txt", "x"}}, 0, "The zip did not contain a cmake-clang-v1 pack (no bin/cmake)."},
        {"dotdot", {cmake_entry, {"../escaped.txt", "x"}}, 0,
         "The toolchain zip holds unsafe entry names or links; nothing was unpacked."},
        {"absolute", {cmake_entry, {"/tmp/mossel-absolute.txt", "x"}}, 0,
         "The toolchain zip holds unsafe entry names or links; nothing was unpacked."},
        {"link", {{"bin@link", "/etc"}, cmake_entry}, 0,
         "The toolchain zip holds unsafe entry names or links; nothing was unpacked."},
    };
    for (const zip_case& c : cases) {
        std::string zip = base_ + "/" + c.name + ".zip";
        make_zip(zip, c.entries);
        // An earlier destination with a marker file shows whether anything was touched.
        make_folder(destination);
        write_test_file(destination + "/marker", "old");
        EXPECT_EQ(toolchain_unpack_zip(zip, destination, error, sizeof error), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_STREQ(error, c.text) << c.name;
        }
        // The marker must survive only when the refusal comes before the destination is touched.
        // For "top" the text is empty, so find gives npos, refused_early is false and the marker
        // must be gone. For "nopack" the unpack fails, but the text lacks "unsafe", so the
        // destination was still replaced.
        bool refused_early = std::string(c.text).find("unsafe") != std::string::npos;
        EXPECT_EQ(file_exists(destination + "/marker"), refused_early) << c.name;
    }
    // Neither the dotdot entry nor the absolute entry may have been written outside the
    // destination, even though both cases failed.
    EXPECT_FALSE(file_exists(base_ + "/escaped.txt"));
    EXPECT_FALSE(file_exists("/tmp/mossel-absolute.txt"));

    std::string corrupt = base_ + "/corrupt.zip";
    // The file is not a valid archive, so the extractor itself fails and the generic tar/unzip
    // text is expected; destination is whatever the last table case left behind.
    write_test_file(corrupt, "PK\x03\x04 this is not a zip");
    EXPECT_EQ(toolchain_unpack_zip(corrupt, destination, error, sizeof error), 0);
    EXPECT_STREQ(error, "Failed to extract the toolchain zip (tar/unzip).");
    EXPECT_EQ(toolchain_unpack_zip(base_ + "/missing.zip", destination, error, sizeof error), 0);
    // The missing-file text carries the full path that was passed in.
    EXPECT_EQ(std::string(error), "Toolchain zip not found: " + base_ + "/missing.zip");
}

// A symlink at the destination is replaced rather than followed: the linked folder keeps its file
// and gains no bin/cmake, while the destination path now holds the pack.
TEST_F(ToolchainInstall, DestinationLinkIsRemovedNotFollowed) {
    with_system_path();
    std::string elsewhere = base_ + "/elsewhere";
    make_folder(elsewhere);
    write_test_file(elsewhere + "/keep", "precious");
    std::string destination = base_ + "/linked";
    // ASSERT, so that a failed symlink stops the test instead of quietly testing a plain folder.
    ASSERT_EQ(symlink(elsewhere.c_str(), destination.c_str()), 0);
    std::string zip = base_ + "/pack.zip";
    make_zip(zip, {cmake_entry});
    char error[256];
    ASSERT_EQ(toolchain_unpack_zip(zip, destination, error, sizeof error), 1) << error;
    EXPECT_EQ(read_test_file(elsewhere + "/keep"), "precious");
    EXPECT_FALSE(file_exists(elsewhere + "/bin/cmake"));
    EXPECT_TRUE(file_exists(destination + "/bin/cmake"));
}

TEST_F(ToolchainInstall, ModeZeroAndChosenZip) {
    char error[512];
    // In mode 0 with no zip, the error wraps the tool check's own text in parentheses after the
    // advice sentence.
    EXPECT_EQ(toolchain_install(0, nullptr, error, sizeof error, nullptr, nullptr), 0);
    EXPECT_STREQ(error,
                 "No portable toolchain found. Enable download, pick a cmake-clang-v1 zip, or set "
                 "HALVEX_TOOLCHAIN_DIR. (cmake was not found (no toolchain pack, none on PATH).)");
    // Without release settings there is nothing to download.
    EXPECT_EQ(toolchain_install(1, nullptr, error, sizeof error, nullptr, nullptr), 0);
    EXPECT_STREQ(error, "Toolchain download is not available in this build.");
    char installed[32], latest[32];
    // With no release set, no update is reported.
    EXPECT_EQ(toolchain_update_available(installed, sizeof installed, latest, sizeof latest), 0);

    with_system_path();
    std::string zip = base_ + "/chosen.zip";
    make_zip(zip, {{"pack/bin/cmake", "#!/bin/sh\n"}, {"pack/bin/clang", "#!/bin/sh\n"}});
    std::vector<float> fractions;
    // The callback is a capture-less lambda so it converts to a plain function pointer; it reaches
    // fractions through this static pointer instead of a capture.
    static std::vector<float>* seen;
    seen = &fractions;
    auto progress = [](launcher_job*, float fraction, const char*) { seen->push_back(fraction); };
    // System tools are on PATH now, so only mode 2 installs the zip.
    ASSERT_EQ(toolchain_install(2, zip.c_str(), error, sizeof error, progress, nullptr), 1) << error;
    // The installed pack keeps the zip's top folder name, "pack", under cache_/offline.
    EXPECT_EQ(toolchain_current_tools().pack, cache_ + "/offline/pack");
    // The fractions are compared exactly; the expected values are three fixed steps: start, after
    // the unpack, done.
    EXPECT_EQ(fractions, (std::vector<float>{0.05f, 0.95f, 1.0f}));
}

// asset_bytes builds the release zip and stores its SHA-256 in digest_, so it must run before
// digest_ is read, as in the server's constructor arguments in the next test.
class ToolchainDownload : public ToolchainInstall {
protected:
    // The path carries the pinned tag v1.1 and must match the tag given to toolchain_set_release
    // for the download to find the asset.
    std::string asset_path() const { return "/releases/download/v1.1/cmake-clang-v1-linux-x64.zip"; }
    std::string asset_bytes() {
        std::string zip = base_ + "/asset.zip";
        make_zip(zip, {{"cmake-clang-v1/bin/cmake", "#!/bin/sh\n"},
                       {"cmake-clang-v1/bin/clang", "#!/bin/sh\n"},
                       {"cmake-clang-v1/halvex-toolchain.json", R"({"version":"v1.0"})"}});
        digest_ = file_sha256_hex(zip);
        return read_test_file(zip);
    }
    std::string digest_;
};

TEST_F(ToolchainDownload, MatchingDigestInstallsIntoLatest) {
    with_system_path();
    // The server answers the asset path and the latest-release query, which names v1.2.
    local_http_server server({{asset_path(), asset_bytes()}, {"/releases/latest", R"({"tag_name":"v1.2"})"}});
    // digest_ was filled by asset_bytes() while the server's arguments were built on the line
    // above, so the pin matches the served bytes.
    toolchain_set_release({server.base_url(), "v1.1", digest_});
    char error[256];
    ASSERT_EQ(toolchain_install(2, nullptr, error, sizeof error, nullptr, nullptr), 1) << error;
    EXPECT_EQ(toolchain_current_tools().pack, cache_ + "/latest/cmake-clang-v1");
    // The downloaded zip is deleted once the pack is installed.
    EXPECT_FALSE(file_exists(cache_ + "/dl/cmake-clang-v1-linux-x64.zip"));

    // The service offers v1.2 and the pinned release v1.1 is newer than the installed v1.0.
    char installed[32], latest[32];
    EXPECT_EQ(toolchain_update_available(installed, sizeof installed, latest, sizeof latest), 1);
    EXPECT_STREQ(installed, "v1.0");
    EXPECT_STREQ(latest, "v1.2");
    // The latest-release answer is not left in the cache either.
    EXPECT_FALSE(file_exists(cache_ + "/dl/latest.json"));
    // A pinned release no newer than the installed pack offers no update.
    toolchain_set_release({server.base_url(), "v1.0", digest_});
    EXPECT_EQ(toolchain_update_available(installed, sizeof installed, latest, sizeof latest), 0);
}

// A pin that does not match the served bytes ends with no latest folder and no leftover download,
// and the error says so.
TEST_F(ToolchainDownload, WrongDigestUnpacksNothing) {
    with_system_path();
    local_http_server server(std::map<std::string, std::string>{{asset_path(), asset_bytes()}});
    toolchain_set_release({server.base_url(), "v1.1", std::string(64, '0')});
    char error[256];
    EXPECT_EQ(toolchain_install(2, nullptr, error, sizeof error, nullptr, nullptr), 0);
    EXPECT_STREQ(error,
                 "The downloaded toolchain does not match its pinned SHA-256; it was deleted and nothing was "
                 "installed.");
    EXPECT_FALSE(file_exists(cache_ + "/latest"));
    EXPECT_FALSE(file_exists(cache_ + "/dl/cmake-clang-v1-linux-x64.zip"));
}

TEST_F(ToolchainDownload, StoppedServerGivesTheCurlText) {
    with_system_path();
    std::string url;
    {
        // The server lives only inside this block, so url points at a port with nothing listening;
        // curl's exit code 7 is its failure-to-connect code.
        local_http_server server(std::map<std::string, std::string>{});
        url = server.base_url();
    }
    toolchain_set_release({url, "v1.1", std::string(64, '0')});
    char error[256];
    EXPECT_EQ(toolchain_install(2, nullptr, error, sizeof error, nullptr, nullptr), 0);
    EXPECT_STREQ(error,
                 "Toolchain download failed (curl exit 7). Check your network, or pick a cmake-clang-v1 zip you "
                 "downloaded.");
}

TEST_F(ToolchainDownload, StallingServerNeverBlocksTheFrameLoop) {
    with_system_path();
    // The test relies on this server holding the connection open without answering until stop() is
    // called.
    local_http_server server(std::map<std::string, std::string>{}, true);
    toolchain_set_release({server.base_url(), "v1.1", std::string(64, '0')});
    std::atomic<bool> done{false};
    // -1 is neither of the install's returns, so a result never written stays visible.
    int result = -1;
    std::thread job([&] {
        char error[256];
        // The error buffer lives on the job thread's own stack, so no buffer is shared between
        // threads.
        result = toolchain_install(2, nullptr, error, sizeof error, nullptr, nullptr);
        done = true;
    });
    // The download hangs on its own thread while this one, the frame loop's,
    // goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // done is atomic because the job thread writes it while this thread reads it; after 100 ms it
    // must still be false, since the download is stuck on the silent server.
    EXPECT_FALSE(done) << "the download did not wait for the stalled server";
    server.stop();  // the stalled connection closes; the download ends
    // join must come before reading result: result is a plain int written by the job thread, and
    // join orders that write before this read.
    job.join();
    EXPECT_EQ(result, 0);
}

}  // namespace
