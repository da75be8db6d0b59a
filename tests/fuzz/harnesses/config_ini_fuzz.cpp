// config.ini of any bytes, with includes: the input is both config.ini and
// the "more.ini" it may include (so includes nest until the depth cap or the
// self-include check stops them).
#include <algorithm>
#include <cstdlib>
#include <string>

#include "host/config/config_read.h"
#include "host/input/key_pad_bindings.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

MOSSEL_FUZZ_HARNESS(config_ini) {
  // The binding tables' size limits end the program by design ("Too many
  // keys", "Too many joypad keys"). Eleven include levels of one file with at
  // most 80 separators and settings stay below the smaller limit (1,000).
  if (std::count(data, data + size, ',') + std::count(data, data + size, '+') + std::count(data, data + size, '=') > 80)
    return 0;
  const std::string folder = fuzz_scratch_folder();
  if (!fuzz_write_file(folder + "/config.ini", data, size) || !fuzz_write_file(folder + "/more.ini", data, size))
    std::abort();
  config_set_defaults();
  key_bindings_clear();
  pad_bindings_clear();
  config_parse_file((folder + "/config.ini").c_str(), 0);
  return 0;
}
