// The launcher's writer of the SNES keybinds.ini over a file of any bytes:
// after a key of player 1 or 2 is set (or refused, when the file could not
// name it) and the file saved in the launcher's form, it loads back to the
// rows of all eight players the launcher held.
#include <cstdlib>
#include <string>
#include <vector>

#include "host/config/keybinds.h"
#include "launcher/input/snes/snes_keyboard.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

std::vector<int> rows() {
  std::vector<int> out;
  for (int p = 1; p <= 8; p++)
    for (int r = 0; r < keybinds_rows; r++) out.push_back(keybinds_get(p, r));
  return out;
}

}  // namespace

MOSSEL_FUZZ_HARNESS(snes_keybinds) {
  const std::string folder = fuzz_scratch_folder();
  snes_keybinds_use_folder(folder.c_str());
  if (!fuzz_write_file(keybinds_path_for(folder), data, size)) std::abort();
  snes_keybinds_load();
  const int player = 1 + int(size % 2), row = int(size / 2 % keybinds_rows), code = 4 + int(size % 220);
  const int old_code = snes_keybinds_get(player, row);
  snes_keybinds_set(player, row, code);
  // A key the file cannot name is refused and leaves the row as it was.
  const int now = snes_keybinds_get(player, row);
  if ((now != code && now != old_code) || snes_keybinds_save() != 1) std::abort();
  const std::vector<int> held = rows();
  snes_keybinds_load();
  if (rows() != held) std::abort();
  snes_keybinds_use_folder(nullptr);
  return 0;
}
