// A ROM image of any bytes: loading from a file, identification, mapping
// and reads of every bank through the system bus. The cartridge plan the
// launcher judges a game file's battery file by is the loaded machine's:
// the same battery RAM size and image digest.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/rom/rom_identity.h"
#include "host/rom/rom_load.h"
#include "runtime/bus/bus.h"
#include "runtime/cart/cart_load.h"
#include "runtime/system/hash.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/snes_system.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_machine.h"
#include "tests/fuzz/fuzz_scratch.h"

MOSSEL_FUZZ_HARNESS(rom) {
  const std::string path = fuzz_scratch_folder() + "/game.sfc";
  if (!fuzz_write_file(path, data, size)) std::abort();

  std::vector<uint8_t> image;
  std::string reason;
  if (!rom_load_file(path.c_str(), &image, &reason)) {
    if (reason.empty()) std::abort();
    return 0;
  }
  rom_check_result check{};
  char message[512];
  static const char any_digest[] = "0000000000000000000000000000000000000000000000000000000000000000";
  rom_verify_file(path.c_str(), nullptr, 0, any_digest, "Game", "Help", &check, message, sizeof message);
  rom_header_describe(image.data(), image.size(), message, sizeof message);

  fuzz_machine_taken();
  cart_image_plan plan;
  const bool planned = cart_plan_image(image.data(), int32_t(image.size()), &plan) && plan.type >= 0;
  if (SnesInit(image.data(), static_cast<uint32_t>(image.size())) == nullptr) return 0;
  if (!planned || plan.sram_size != snes_sram_size) std::abort();
  uint8_t digest[32];
  sha256(image.data() + plan.body_offset, uint64_t(plan.body_length), digest);
  if (std::memcmp(digest, snes_rom_sha256, sizeof digest) != 0) std::abort();
  // Every bank, in steps that visit each mapping region and its mirrors;
  // the I/O page is left out because reading it has side effects on purpose.
  unsigned sum = 0;
  for (uint32_t bank = 0; bank < 0x100; ++bank) {
    for (uint32_t address = 0; address < 0x10000; address += 0x0FF1) {
      if ((bank & 0x40) == 0 && address >= 0x2000 && address < 0x6000) continue;
      sum += snes_read(snes_sys, bank << 16 | address);
    }
  }
  return sum == 0xFFFFFFFF ? 1 : 0;
}
