#include "tests/fuzz/fuzz_machine.h"

#include <cstdlib>

#include "tests/support/test_paths.h"

namespace {
bool loaded = false;
}

snes_runner& fuzz_machine() {
  // Lives for the whole process: the runtime's globals point into it.
  static snes_runner* runner = new snes_runner;
  if (!loaded) {
    if (!runner->load_file(test_rom_path("lorom", "frame_irq"))) std::abort();
    runner->set_drawing(false);
    runner->run_frames(2);
    loaded = true;
  }
  return *runner;
}

void fuzz_machine_taken() { loaded = false; }
