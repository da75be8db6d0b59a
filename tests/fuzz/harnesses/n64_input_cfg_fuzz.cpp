// The N64 input.cfg of any bytes (written whole by the launcher): after an
// entry is set the file loads back to the table the launcher holds, for both
// devices, every input and both slots, as far as the file keeps it: an entry
// of kind 0 writes no line, so such a slot 0 comes back as its default, and
// such a slot 1 too unless a slot 0 line cleared it.
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/input/consoles/n64_input_cfg.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

std::vector<int> n64_table(const std::string& path) {
  std::vector<int> out;
  for (int d = 0; d < 2; d++)
    for (int i = 0; i < 18; i++)
      for (int s = 0; s < 2; s++) {
        int kind = 0, value = 0;
        n64_cfg_get(path.c_str(), d, i, s, &kind, &value);
        out.push_back(kind);
        out.push_back(kind ? value : 0);
      }
  return out;
}

// What a reload gives of `held`, the table written whole.
std::vector<int> as_kept(const std::vector<int>& held, const std::vector<int>& defaults) {
  std::vector<int> out = held;
  for (size_t at = 0; at < held.size(); at += 4) {
    const bool slot0_line = held[at] != 0, slot1_line = held[at + 2] != 0;
    if (!slot0_line) {
      out[at] = defaults[at];
      out[at + 1] = defaults[at + 1];
    }
    if (!slot1_line && !slot0_line) {
      out[at + 2] = defaults[at + 2];
      out[at + 3] = defaults[at + 3];
    }
  }
  return out;
}

}  // namespace

MOSSEL_FUZZ_HARNESS(n64_input_cfg) {
  const std::string folder = fuzz_scratch_folder(), path = folder + "/input.cfg";
  if (!fuzz_write_file(path, data, size)) std::abort();
  n64_cfg_unload();
  const std::vector<int> defaults = n64_table(folder + "/missing.cfg");
  n64_cfg_unload();
  n64_cfg_set(path.c_str(), int(size % 2), int(size / 2 % 18), int(size / 36 % 2), 1 + int(size % 7), int(size % 300));
  const std::vector<int> held = n64_table(path);
  n64_cfg_unload();
  if (n64_table(path) != as_kept(held, defaults)) std::abort();
  return 0;
}
