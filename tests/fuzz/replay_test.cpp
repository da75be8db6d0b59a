// Replays every harness's seeds and kept crash inputs, so a fixed finding
// stays fixed in builds without libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/fuzz/fuzz_harness.h"

namespace fs = std::filesystem;

namespace {

// Lists the regular files directly in folder, sorted by path so every run replays them in the same
// order; a folder that is missing or is not a directory gives an empty list.
std::vector<fs::path> inputs_in(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const fs::path fuzz_root = fs::path(MOSSEL_TEST_SOURCE_DIR) / "fuzz";

// Every registered harness needs at least one seed under corpus/<name>; a regressions folder may
// be absent, since inputs_in then returns an empty list.
TEST(FuzzReplay, EveryHarnessHasSeeds) {
  ASSERT_FALSE(fuzz_harnesses().empty());
  for (const fuzz_harness& harness : fuzz_harnesses()) {
    EXPECT_FALSE(inputs_in(fuzz_root / "corpus" / harness.name).empty())
        << "no seeds in tests/fuzz/corpus/" << harness.name;
  }
}

TEST(FuzzReplay, SeedsAndRegressionsRunClean) {
  for (const fuzz_harness& harness : fuzz_harnesses()) {
    for (const char* kind : {"corpus", "regressions"}) {
      for (const fs::path& file : inputs_in(fuzz_root / kind / harness.name)) {
        SCOPED_TRACE(file.string());
        const std::vector<uint8_t> bytes = read_all(file);
        // libFuzzer hands over a non-null pointer even for empty inputs.
        static const uint8_t empty = 0;
        // Every seed and kept crash input must make the harness return 0; a harness that aborts
        // ends the whole test binary.
        EXPECT_EQ(harness.run(bytes.empty() ? &empty : bytes.data(), bytes.size()), 0);
      }
    }
  }
}

// Runs each harness once with size 0, whether or not its corpus holds an empty file.
TEST(FuzzReplay, EmptyInputIsHandled) {
  static const uint8_t empty = 0;
  for (const fuzz_harness& harness : fuzz_harnesses()) {
    SCOPED_TRACE(harness.name);
    EXPECT_EQ(harness.run(&empty, 0), 0);
  }
}

}  // namespace
