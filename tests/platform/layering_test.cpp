// Layers point down: the machine and the platform layer never include the
// desktop host, so they build and run without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

const char* const lower_layers[] = {"runtime", "ppu", "apu", "coprocessors", "platform"};

// Every line of the folder's sources that includes a header of host/.
std::vector<std::string> host_includes_below(const fs::path& folder) {
    static const std::regex host_include(R"(^\s*#\s*include\s*["<](\.\./)*host/)");
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c")) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
            if (std::regex_search(line, host_include))
                found.push_back(entry.path().string() + ":" + std::to_string(number) + ": " + line);
    }
    return found;
}

TEST(Layering, MachineAndPlatformIncludeNothingFromTheHost) {
    const fs::path root = fs::path(test_source_path("")).parent_path().parent_path();
    for (const char* layer : lower_layers) {
        SCOPED_TRACE(layer);
        ASSERT_TRUE(fs::is_directory(root / layer)) << (root / layer);
        for (const std::string& line : host_includes_below(root / layer)) ADD_FAILURE() << line;
    }
}

TEST(Layering, TheCheckFindsAHostInclude) {
    const fs::path folder = test_temp_dir("layering");
    std::ofstream(folder / "a.cpp") << "#include <cstdio>\n  #  include \"host/app/main_loop.h\"\n";
    std::ofstream(folder / "b.h") << "// mentions host/app/main_loop.h only in a comment\n";
    const std::vector<std::string> found = host_includes_below(folder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("a.cpp:2:"), std::string::npos) << found[0];
}

}  // namespace
