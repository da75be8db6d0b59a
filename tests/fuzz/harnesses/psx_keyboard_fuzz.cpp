// The PlayStation keyboard file of any bytes (written whole by the launcher,
// so no foreign lines): after a key is set (or refused, when the file could
// not name it) the file loads back to the table the launcher holds, for all
// five players and both slots.
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/input/consoles/psx_keyboard.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

std::vector<int> table(const std::string& path) {
  std::vector<int> out;
  for (int p = 0; p < 5; p++)
    for (int i = 0; i < 24; i++)
      for (int s = 0; s < 2; s++) out.push_back(psx_keybinds_get(path.c_str(), p, i, s));
  return out;
}

}  // namespace

MOSSEL_FUZZ_HARNESS(psx_keyboard) {
  const std::string path = fuzz_scratch_folder() + "/keybinds.ini";
  if (!fuzz_write_file(path, data, size)) std::abort();
  psx_keybinds_unload();
  psx_keybinds_load(path.c_str());
  const int player = int(size % 5), input = int(size / 5 % 24), slot = int(size / 120 % 2);
  const int code = size % 7 == 0 ? 513 + int(size % 5) : 4 + int(size % 220);
  const std::vector<int> before = table(path);
  psx_keybinds_set(path.c_str(), player, input, slot, code);
  const std::vector<int> held = table(path);
  // A key the file cannot name is refused and changes nothing.
  if (psx_keybinds_get(path.c_str(), player, input, slot) != code && held != before) std::abort();
  psx_keybinds_unload();
  psx_keybinds_load(path.c_str());
  if (table(path) != held) std::abort();
  return 0;
}
