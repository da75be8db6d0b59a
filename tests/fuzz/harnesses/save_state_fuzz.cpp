// Save states of any bytes into a machine running a small test cartridge: a
// refused load leaves the machine as it was, an accepted one runs on.
#include <cstdlib>
#include <vector>

#include "persist/states/state_format.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_machine.h"

namespace {

// The shared machine's state right after it was loaded.
const std::vector<uint8_t>& baseline() {
  static const std::vector<uint8_t> state = [] {
    fuzz_machine();
    std::vector<uint8_t> bytes(state_save_buffer(nullptr, 0));
    if (bytes.empty() || state_save_buffer(bytes.data(), bytes.size()) != bytes.size()) std::abort();
    return bytes;
  }();
  return state;
}

}  // namespace

MOSSEL_FUZZ_HARNESS(save_state) {
  snes_runner& runner = fuzz_machine();
  // Every input starts from the same machine, so a finding replays alone.
  if (!state_load_buffer(baseline().data(), baseline().size())) std::abort();
  const uint64_t before = runner.machine_hash();
  if (!state_load_buffer(data, size)) {
    if (runner.machine_hash() != before) std::abort();
    return 0;
  }
  runner.run_frames(2);
  return 0;
}
