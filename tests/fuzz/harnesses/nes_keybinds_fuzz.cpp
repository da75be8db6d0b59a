// The NES keybinds.ini of any bytes: after a player's key, a camera key and
// the Zapper flags are set the file loads back to what the launcher holds,
// and every line that is not a setting survives in order (each change is one
// ini_set, so comments and other sections stay).
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/input/consoles/nes_bindings.h"
#include "tests/fuzz/binding_lines.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

std::vector<int> held(const std::string& path) {
  std::vector<int> out;
  for (int p = 0; p < 4; p++)
    for (int b = 0; b < 8; b++) out.push_back(nes_keybinds_get(path.c_str(), p, b));
  for (int k = 0; k < 12; k++) out.push_back(nes_camera_get(path.c_str(), k));
  int mouse = 0, crosshair = 0;
  nes_zapper_get(path.c_str(), &mouse, &crosshair);
  out.push_back(mouse);
  out.push_back(crosshair);
  return out;
}

}  // namespace

MOSSEL_FUZZ_HARNESS(nes_keybinds) {
  const std::string path = fuzz_scratch_folder() + "/keybinds.ini";
  if (!fuzz_write_file(path, data, size)) std::abort();
  const std::vector<std::string> before = binding_file_lines(binding_file_text(path));
  nes_keybinds_unload();
  const int player = int(size % 4), button = int(size / 4 % 8), code = 4 + int(size % 200);
  const int old_code = nes_keybinds_get(path.c_str(), player, button);
  nes_keybinds_set(path.c_str(), player, button, code);
  nes_camera_set(path.c_str(), int(size % 12), 4 + int(size / 3 % 200));
  nes_zapper_set(path.c_str(), int(size % 2), int(size / 2 % 2));
  const std::vector<int> table = held(path);
  // A key the file cannot name is refused and leaves the button as it was.
  const int now = table[size_t(player * 8 + button)];
  if (now != code && now != old_code) std::abort();
  nes_keybinds_unload();
  if (held(path) != table) std::abort();
  const auto setting = [](const std::string& line) { return line.find('=') != std::string::npos; };
  if (!foreign_lines_survive(before, binding_file_lines(binding_file_text(path)), setting)) std::abort();
  return 0;
}
