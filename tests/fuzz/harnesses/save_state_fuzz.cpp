// Save states of any bytes into a machine running a small test cartridge: a
// refused load leaves the machine as it was, an accepted one runs on.
#include <cstdlib>
#include <vector>

#include "persist/state_format.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

snes_runner& machine() {
  // Lives for the whole process: the runtime's globals point into it.
  static snes_runner* runner = [] {
    auto* r = new snes_runner;
    if (!r->load_file(test_rom_path("lorom", "frame_irq"))) std::abort();
    r->set_drawing(false);
    r->run_frames(2);
    return r;
  }();
  return *runner;
}

const std::vector<uint8_t>& baseline() {
  static const std::vector<uint8_t> state = [] {
    machine();
    std::vector<uint8_t> bytes(state_save_buffer(nullptr, 0));
    if (bytes.empty() || state_save_buffer(bytes.data(), bytes.size()) != bytes.size()) std::abort();
    return bytes;
  }();
  return state;
}

}  // namespace

MOSSEL_FUZZ_HARNESS(save_state) {
  snes_runner& runner = machine();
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
