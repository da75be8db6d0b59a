// DSP-1 firmware and CX4 data-ROM files of any bytes, found beside the game
// file; a DSP-1 image that loads also runs, commanded through its ports.
#include <cstdlib>
#include <string>
#include <vector>

#include "coprocessors/cx4/cx4.h"
#include "coprocessors/dsp1/dsp1.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

MOSSEL_FUZZ_HARNESS(coprocessor_firmware) {
  const std::string folder = fuzz_scratch_folder();
  for (const char* name : {"/dsp1.rom", "/cx4.rom"}) {
    if (!fuzz_write_file(folder + name, data, size)) std::abort();
  }
  const std::string rom_path = folder + "/game.sfc";

  dsp1* chip = dsp1_create();
  if (chip == nullptr) std::abort();
  if (dsp1_load_firmware(chip, rom_path.c_str())) {
    dsp1_reset(chip);
    uint64_t clock = 0;
    for (size_t i = 0; i < size && i < 64; ++i) {
      dsp1_write(chip, 0, data[i]);
      clock += 2000;
      dsp1_run(chip, clock);
      dsp1_read(chip, 0);
      dsp1_read(chip, 1);
    }
  }
  dsp1_free(chip);

  std::vector<uint8_t> rom(0x100000), ram(0x2000);
  cx4* cx = cx4_create(rom.data(), static_cast<uint32_t>(rom.size()), ram.data(), static_cast<uint32_t>(ram.size()));
  if (cx == nullptr) std::abort();
  cx4_load_firmware(cx, rom_path.c_str());
  cx4_free(cx);
  return 0;
}
