// Layers point down: the machine and the platform layer include nothing of
// the desktop host, the save system (but its state stream), the diagnostics,
// the mods or the launcher, so they build and run without them; the state
// stream, which the machine's units write their chunks through, stands on
// its own in the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

const char* const lower_layers[] = {"runtime", "ppu", "apu", "coprocessors", "platform", "persist/stream"};

// Every line of the folder's sources that includes a header of a layer
// above the machine: host/, launcher/, diagnostics/, mods/, or persist/
// outside persist/stream/.
std::vector<std::string> upward_includes_below(const fs::path& folder) {
    static const std::regex upward_include(
        R"(^\s*#\s*include\s*["<](\.\./)*(host|launcher|diagnostics|mods|persist(?!/stream/))/)");
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c")) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
            if (std::regex_search(line, upward_include))
                found.push_back(entry.path().string() + ":" + std::to_string(number) + ": " + line);
    }
    return found;
}

TEST(Layering, MachineAndPlatformIncludeNothingFromTheLayersAbove) {
    const fs::path root = fs::path(test_source_path("")).parent_path().parent_path();
    for (const char* layer : lower_layers) {
        SCOPED_TRACE(layer);
        ASSERT_TRUE(fs::is_directory(root / layer)) << (root / layer);
        for (const std::string& line : upward_includes_below(root / layer)) ADD_FAILURE() << line;
    }
}

TEST(Layering, TheCheckFindsEachKindOfUpwardInclude) {
    struct planted {
        const char* line;
        bool upward;
    };
    const planted cases[] = {
        {"  #  include \"host/app/main_loop.h\"", true},
        {"#include \"launcher/core/launcher_core.h\"", true},
        {"#include \"diagnostics/coverage/coverage_capture.h\"", true},
        {"#include <mods/game/mod_runtime.h>", true},
        {"#include \"persist/states/state_format.h\"", true},
        {"#include \"persist/rewind/runahead.h\"", true},
        {"#include \"../persist/sram_file.h\"", true},
        {"#include \"persist/stream/state_stream.h\"", false},
        {"#include \"runtime/bus/bus.h\"", false},
        {"#include \"hosted/thing.h\"", false},
        {"// mentions host/app/main_loop.h and mods/game/mod_runtime.h only in a comment", false},
    };
    const fs::path root = test_temp_dir("layering");
    int index = 0;
    for (const planted& c : cases) {
        SCOPED_TRACE(c.line);
        const fs::path folder = root / std::to_string(index++);
        fs::create_directories(folder);
        std::ofstream(folder / "a.cpp") << "#include <cstdio>\n" << c.line << "\n";
        const std::vector<std::string> found = upward_includes_below(folder);
        ASSERT_EQ(found.size(), c.upward ? 1u : 0u);
        if (c.upward) EXPECT_NE(found[0].find("a.cpp:2:"), std::string::npos) << found[0];
    }
}

}  // namespace
