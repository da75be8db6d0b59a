// The PlayStation keyboard file of any bytes (written whole by the launcher,
// so no foreign lines): after a key is set (or refused, when the file could
// not name it) the file loads back to the table the launcher holds, for all
// five players and both slots, apart from the defaults a player without any
// primary key gets at every load.
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/input/consoles/psx_keyboard.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

std::vector<int> psx_table(const std::string& path) {
  std::vector<int> out;
  for (int p = 0; p < 5; p++)
    for (int i = 0; i < 24; i++)
      for (int s = 0; s < 2; s++) out.push_back(psx_keybinds_get(path.c_str(), p, i, s));
  return out;
}

// The default primary of each input, as a fresh file holds them.
std::vector<int> default_primaries(const std::string& folder) {
  const std::string fresh = folder + "/fresh.ini";
  psx_keybinds_unload();
  psx_keybinds_load(fresh.c_str());
  std::vector<int> out;
  for (int i = 0; i < 24; i++) out.push_back(psx_keybinds_get(fresh.c_str(), 0, i, 0));
  return out;
}

}  // namespace

MOSSEL_FUZZ_HARNESS(psx_keyboard) {
  const std::string folder = fuzz_scratch_folder();
  const std::vector<int> defaults = default_primaries(folder);
  const std::string path = folder + "/keybinds.ini";
  if (!fuzz_write_file(path, data, size)) std::abort();
  psx_keybinds_unload();
  psx_keybinds_load(path.c_str());
  const int player = int(size % 5), input = int(size / 5 % 24), slot = int(size / 120 % 2);
  const int code = size % 7 == 0 ? 513 + int(size % 5) : 4 + int(size % 220);
  const std::vector<int> before = psx_table(path);
  psx_keybinds_set(path.c_str(), player, input, slot, code);
  const std::vector<int> held = psx_table(path);
  // A key the file cannot name is refused and changes nothing.
  if (psx_keybinds_get(path.c_str(), player, input, slot) != code && held != before) std::abort();
  // A player left without any primary key gets the default primaries at the
  // next load, as a file whose player reads None everywhere does.
  std::vector<int> expected = held;
  for (int p = 0; p < 5; p++) {
    bool any = false;
    for (int i = 0; i < 24; i++) any |= held[(p * 24 + i) * 2] != 0;
    if (!any)
      for (int i = 0; i < 24; i++) expected[(p * 24 + i) * 2] = defaults[i];
  }
  psx_keybinds_unload();
  psx_keybinds_load(path.c_str());
  if (psx_table(path) != expected) std::abort();
  return 0;
}
