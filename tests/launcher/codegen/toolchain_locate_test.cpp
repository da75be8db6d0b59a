// Finding the toolchain pack and checking the tools, with fake packs.
#include <string>

#include "tests/launcher/codegen/codegen_fixture.h"

namespace {

// All environment setup comes from CodegenEnvTest; each test sets the variables it needs.
class ToolchainLocate : public CodegenEnvTest {};

// The folders come out in a fixed order: the cache variable as given, then HALVEX_DATA_HOME +
// "toolchains/cmake-clang-v1" ("/d/" gives "/d/toolchains/..." with no doubled slash), then
// LOCALAPPDATA + "/halvex/toolchains/...". Because XDG_DATA_HOME is empty, the last folder falls
// back to HOME + "/.local/share/halvex/toolchains/...".
TEST_F(ToolchainLocate, CacheFoldersInOrder) {
    platform_setenv("HALVEX_TOOLCHAIN_CACHE", "/c");
    platform_setenv("HALVEX_DATA_HOME", "/d/");
    platform_setenv("LOCALAPPDATA", "/l");
    platform_setenv("XDG_DATA_HOME", "");
    platform_setenv("HOME", "/h");
    std::vector<std::string> expected = {"/c", "/d/toolchains/cmake-clang-v1",
                                         "/l/halvex/toolchains/cmake-clang-v1",
                                         "/h/.local/share/halvex/toolchains/cmake-clang-v1"};
    EXPECT_EQ(toolchain_cache_dirs(), expected);
}

// All four places hold a pack; after each lookup the found place is deleted, so the next lookup
// shows which place ranks next, until none is left and toolchain_locate fails.
TEST_F(ToolchainLocate, EverySearchPlaceInOrder) {
    std::string base = test_temp_dir("toolchain_places");
    std::string named = base + "/named", root = base + "/root", cache = base + "/cache", data = base + "/data";
    make_pack(named + "/latest");
    make_pack(root + "/toolchain/offline");
    make_pack(cache + "/any-name");
    make_pack(data + "/halvex/toolchains/cmake-clang-v1");
    platform_setenv("HALVEX_TOOLCHAIN_DIR", named.c_str());
    // The second field is the root whose toolchain/offline folder is searched, second in rank
    // after HALVEX_TOOLCHAIN_DIR.
    codegen_set_places({"", root});
    platform_setenv("HALVEX_TOOLCHAIN_CACHE", cache.c_str());
    platform_setenv("XDG_DATA_HOME", data.c_str());

    const std::string expected[] = {named + "/latest", root + "/toolchain/offline", cache + "/any-name",
                                    data + "/halvex/toolchains/cmake-clang-v1"};
    const std::string removed[] = {named, root, cache, data};
    for (int i = 0; i < 4; ++i) {
        std::string pack;
        ASSERT_TRUE(toolchain_locate(&pack)) << i;
        EXPECT_EQ(pack, expected[i]);
        // The whole place is removed with rm -rf, not just the pack, so its parent can no longer
        // match either.
        platform_run_capture({"rm", "-rf", removed[i]}, nullptr);
    }
    std::string pack;
    EXPECT_FALSE(toolchain_locate(&pack));
}

// A pack under a dot-folder alone is not found; once "aaa" and "latest" both exist, "latest" wins
// even though "aaa" sorts first.
TEST_F(ToolchainLocate, LatestBeforeOtherSubfoldersAndHiddenOnesSkipped) {
    std::string base = test_temp_dir("toolchain_subfolders");
    make_pack(base + "/.hidden");
    std::string pack;
    EXPECT_FALSE(toolchain_find_pack(base, &pack));
    make_pack(base + "/aaa");
    make_pack(base + "/latest");
    ASSERT_TRUE(toolchain_find_pack(base, &pack));
    EXPECT_EQ(pack, base + "/latest");
}

TEST_F(ToolchainLocate, PackToolsOverlayAndPathUnchanged) {
    std::string base = test_temp_dir("toolchain_overlay");
    std::string pack = base + "/pack";
    // The expectations below show this pack also holds python/bin/python3, which the pack from the
    // earlier test did not.
    make_pack(pack, true);
    make_folder(pack + "/deps/lib/cmake/SDL3");
    make_folder(pack + "/deps/include");
    write_test_file(pack + "/deps/include/zlib.h", "");
    platform_setenv("HALVEX_TOOLCHAIN_DIR", pack.c_str());
    // The pack's bin is already an entry: it is not added again.
    std::string old_path = pack + "/bin:/usr/bin:/bin";
    platform_setenv("PATH", old_path.c_str());

    // The buffer starts empty so the failure message printed through << error is still a valid
    // string if the check never wrote to it.
    char error[256] = "";
    ASSERT_EQ(toolchain_check_tools(error, sizeof error), 1) << error;
    toolchain_tools tools = toolchain_current_tools();
    EXPECT_EQ(tools.pack, pack);
    EXPECT_EQ(tools.cmake, pack + "/bin/cmake");
    EXPECT_EQ(tools.python, pack + "/python/bin/python3");
    EXPECT_EQ(tools.compiler, pack + "/bin/clang");
    // PATH gains the pack's python folders but not pack/bin, since old_path already starts with
    // it; SDL3_DIR and ZLIB_ROOT point at the deps folders made above, and the order of entries is
    // part of the expectation.
    std::vector<std::string> expected = {
        "PATH=" + pack + "/python:" + pack + "/python/bin:" + old_path,
        "HALVEX_TOOLCHAIN_DIR=" + pack,
        "CC=" + pack + "/bin/clang",
        "SDL3_DIR=" + pack + "/deps/lib/cmake/SDL3",
        "ZLIB_ROOT=" + pack + "/deps",
        "PYTHONNOUSERSITE=1",
    };
    EXPECT_EQ(tools.env_overlay, expected);
    // Nothing of the pack reached this process's own environment.
    EXPECT_EQ(std::string(platform_getenv("PATH")), old_path);
    EXPECT_EQ(platform_getenv("CC"), nullptr);
    EXPECT_EQ(platform_getenv("PYTHONNOUSERSITE"), nullptr);
}

// python3 comes from the PYTHON variable before PATH; without a pack, cmake and a C compiler come
// from PATH, gcc is accepted as the compiler, and no environment overlay is produced.
TEST_F(ToolchainLocate, PythonFromVariableThenPathAndMissingTexts) {
    std::string base = test_temp_dir("toolchain_python");
    std::string pack = base + "/pack";
    make_pack(pack);
    std::string bin = base + "/bin";
    make_folder(bin);
    platform_setenv("HALVEX_TOOLCHAIN_DIR", pack.c_str());
    platform_setenv("PATH", bin.c_str());
    char error[256];

    // The pack here has no python, and PATH holds nothing yet, so the check fails on python3
    // first.
    EXPECT_EQ(toolchain_check_tools(error, sizeof error), 0);
    EXPECT_STREQ(error, "python3 was not found (no toolchain pack, none on PATH).");

    write_tool(bin + "/python3");
    ASSERT_EQ(toolchain_check_tools(error, sizeof error), 1) << error;
    EXPECT_EQ(toolchain_current_tools().python, bin + "/python3");

    std::string named = base + "/my-python";
    write_tool(named);
    platform_setenv("PYTHON", named.c_str());
    ASSERT_EQ(toolchain_check_tools(error, sizeof error), 1) << error;
    EXPECT_EQ(toolchain_current_tools().python, named);

    // No pack: cmake and a compiler come from PATH.
    platform_setenv("HALVEX_TOOLCHAIN_DIR", nullptr);
    // With the pack gone, cmake is checked next and is missing from PATH.
    EXPECT_EQ(toolchain_check_tools(error, sizeof error), 0);
    EXPECT_STREQ(error, "cmake was not found (no toolchain pack, none on PATH).");
    write_tool(bin + "/cmake");
    EXPECT_EQ(toolchain_check_tools(error, sizeof error), 0);
    // cmake is now found, so the check stops at the compiler.
    EXPECT_STREQ(error, "No C compiler found (toolchain pack incomplete?).");
    write_tool(bin + "/gcc");
    ASSERT_EQ(toolchain_check_tools(error, sizeof error), 1) << error;
    toolchain_tools tools = toolchain_current_tools();
    EXPECT_EQ(tools.cmake, bin + "/cmake");
    EXPECT_EQ(tools.compiler, bin + "/gcc");
    EXPECT_TRUE(tools.env_overlay.empty());
}

}  // namespace
