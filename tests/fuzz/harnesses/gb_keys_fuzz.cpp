// The Game Boy runtime_prefs.ini of any bytes: after a key is set the file
// loads back to the table the launcher holds, and every line that is not a
// "keyboard." setting survives in order.
#include <cstdlib>
#include <string>

#include "launcher/input/consoles/gb_keys.h"
#include "tests/fuzz/binding_lines.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

MOSSEL_FUZZ_HARNESS(gb_keys) {
  const std::string path = fuzz_scratch_folder() + "/runtime_prefs.ini";
  if (!fuzz_write_file(path, data, size)) std::abort();
  const std::string before = binding_file_text(path);
  gb_keys_unload();
  gb_keys_set(path.c_str(), int(size % 8), int(size / 8 % 2), int(4 + size % 200));
  int table[8][2];
  for (int i = 0; i < 8; i++)
    for (int s = 0; s < 2; s++) table[i][s] = gb_keys_get(path.c_str(), i, s);
  if (table[size % 8][size / 8 % 2] != int(4 + size % 200)) std::abort();

  gb_keys_unload();
  for (int i = 0; i < 8; i++)
    for (int s = 0; s < 2; s++)
      if (gb_keys_get(path.c_str(), i, s) != table[i][s]) std::abort();
  const auto owned = [](const std::string& line) { return line.find("keyboard.") != std::string::npos; };
  if (!foreign_lines_survive(binding_file_lines(before), binding_file_lines(binding_file_text(path)), owned))
    std::abort();
  return 0;
}
