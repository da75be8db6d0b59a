// ini_set on an INI file of any bytes: the edit succeeds, every other line
// survives in order (at most one line, the key's own, is replaced), the key's
// line is there afterwards, and setting the same value again changes no line.
#include <cstdlib>
#include <string>
#include <vector>

#include "host/config/ini_set.h"
#include "tests/fuzz/binding_lines.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/support/test_paths.h"

MOSSEL_FUZZ_HARNESS(ini_set) {
  const std::string folder = fuzz_scratch_folder();
  const std::string path = folder + "/config.ini";
  if (!fuzz_write_file(path, data, size)) std::abort();
  const std::vector<std::string> before = binding_file_lines(std::string(reinterpret_cast<const char*>(data), size));
  if (ini_set(path.c_str(), "Sound", "Volume", "7") != 1) std::abort();
  const std::string once = read_test_file(path);
  const std::vector<std::string> after = binding_file_lines(once);

  // One edit in one place: the lines before and after it are the old ones;
  // between them at most one old line gave way to at most three new ones
  // (a blank, the section's header, the key's line).
  size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) prefix++;
  size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    suffix++;
  const size_t removed = before.size() - prefix - suffix, added = after.size() - prefix - suffix;
  if (removed > 1 || added > 3) std::abort();
  bool key_line = false;
  for (size_t i = prefix; i < prefix + added; i++) key_line |= after[i] == "Volume = 7";
  if (!key_line && !(removed == 0 && added == 0)) std::abort();
  // No change at all only when the key's line was already there.
  if (added == 0) {
    bool had = false;
    for (const std::string& line : before) had |= line == "Volume = 7";
    if (!had) std::abort();
  }

  if (ini_set(path.c_str(), "Sound", "Volume", "7") != 1 || binding_file_lines(read_test_file(path)) != after) std::abort();
  return 0;
}
