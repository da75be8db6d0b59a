// config.ini of any bytes, with includes: the input is both config.ini and
// the "more.ini" it may include (so includes nest until the depth cap or the
// self-include check stops them).
#include <cstdlib>
#include <string>

#include "host/config/config_read.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

MOSSEL_FUZZ_HARNESS(config_ini) {
  const std::string folder = fuzz_scratch_folder();
  if (!fuzz_write_file(folder + "/config.ini", data, size) || !fuzz_write_file(folder + "/more.ini", data, size))
    std::abort();
  config_set_defaults();
  config_parse_file((folder + "/config.ini").c_str(), 0);
  return 0;
}
