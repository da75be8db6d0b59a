// keybinds.ini of any bytes: whatever the reader takes, the writer writes a
// file that reads back to the same bindings.
#include <cstdlib>
#include <string>

#include "host/config/keybinds.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/support/test_paths.h"

MOSSEL_FUZZ_HARNESS(keybinds) {
  const std::string folder = fuzz_scratch_folder();
  const std::string path = folder + "/keybinds.ini";
  if (!fuzz_write_file(path, data, size)) std::abort();
  keybinds_defaults();
  if (!keybinds_read(path.c_str())) return 0;
  const std::string first = folder + "/first.ini", second = folder + "/second.ini";
  if (!keybinds_write(first.c_str())) std::abort();
  keybinds_defaults();
  if (!keybinds_read(first.c_str()) || !keybinds_write(second.c_str())) std::abort();
  if (read_test_file(first) != read_test_file(second)) std::abort();
  keybinds_defaults();
  return 0;
}
