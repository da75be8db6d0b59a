// The Genesis runtime's settings.ini of any bytes: after one player's key is
// set the file loads back to the tables the launcher holds for all four
// players, and every line that is not a "key." or "pad." setting survives in
// order.
#include <cstdlib>
#include <string>

#include "launcher/input/consoles/genesis_binds.h"
#include "tests/fuzz/binding_lines.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

struct tables {
  int keys[4][12];
  int pads[4][12][3];
  bool operator==(const tables&) const = default;
};

tables read_tables(const std::string& path) {
  tables t{};
  for (int p = 0; p < 4; p++)
    for (int i = 0; i < 12; i++) {
      t.keys[p][i] = genesis_keys_get(path.c_str(), p, i);
      genesis_pad_get(path.c_str(), p, i, &t.pads[p][i][0], &t.pads[p][i][1], &t.pads[p][i][2]);
    }
  return t;
}

}  // namespace

MOSSEL_FUZZ_HARNESS(genesis_binds) {
  const std::string path = fuzz_scratch_folder() + "/settings.ini";
  if (!fuzz_write_file(path, data, size)) std::abort();
  const std::string before = binding_file_text(path);
  genesis_binds_unload();
  const int player = int(size % 4), input = int(size / 4 % 12);
  genesis_keys_set(path.c_str(), player, input, int(4 + size % 200));
  genesis_pad_set(path.c_str(), player, input, 2, int(size % 6), size % 2 ? -1 : 1);
  const tables held = read_tables(path);
  if (held.keys[player][input] != int(4 + size % 200)) std::abort();

  genesis_binds_unload();
  if (!(read_tables(path) == held)) std::abort();
  const auto owned = [](const std::string& line) {
    return line.find("key.") != std::string::npos || line.find("pad.") != std::string::npos;
  };
  if (!foreign_lines_survive(binding_file_lines(before), binding_file_lines(binding_file_text(path)), owned))
    std::abort();
  return 0;
}
