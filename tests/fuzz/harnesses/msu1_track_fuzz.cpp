// MSU-1 track files of any bytes: the header is read, the track plays and
// its samples are mixed, whatever the file holds.
#include <cstdlib>
#include <string>

#include "apu/msu1/msu1.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

MOSSEL_FUZZ_HARNESS(msu1_track) {
  const std::string folder = fuzz_scratch_folder();
  if (!fuzz_write_file(folder + "/game-1.pcm", data, size) || !fuzz_write_file(folder + "/game.msu", data, size))
    std::abort();
  setenv("OSTREL_MSU1", "1", 1);
  msu1_init();
  msu1_set_base((folder + "/game.sfc").c_str());
  // Data port: seek to 0 and read a few bytes.
  for (uint16_t port = 0x2000; port < 0x2004; ++port) msu1_write(port, 0);
  for (int i = 0; i < 16; ++i) msu1_read(0x2001);
  // Track 1, volume full, play with repeat.
  msu1_write(0x2004, 1);
  msu1_write(0x2005, 0);
  msu1_write(0x2006, 0xFF);
  msu1_write(0x2007, 3);
  int16_t mix[2 * 256];
  for (int round = 0; round < 4; ++round) {
    msu1_read_ahead();
    msu1_mix(mix, 256);
    msu1_read(0x2000);
  }
  msu1_init();
  return 0;
}
