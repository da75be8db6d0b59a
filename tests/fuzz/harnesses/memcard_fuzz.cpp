// Blank memory cards: a file of any bytes already at the path is never
// touched by creating a card there; a new card is the formatted image with
// every frame's check byte right.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/core/media/memcard_image.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/support/test_paths.h"

MOSSEL_FUZZ_HARNESS(memcard) {
  const std::string folder = fuzz_scratch_folder();
  const std::string taken = folder + "/taken.mcd";
  if (!fuzz_write_file(taken, data, size)) std::abort();
  char error[256];
  if (memcard_create_blank(taken.c_str(), error, sizeof error) != -1 || !error[0]) std::abort();
  if (read_test_file(taken) != std::string(reinterpret_cast<const char*>(data), size)) std::abort();

  // The check byte of the input's first frame, as the card format defines it.
  uint8_t frame[memcard_frame_size] = {};
  std::memcpy(frame, data, std::min(size, memcard_frame_size));
  uint8_t expected = 0;
  for (size_t i = 0; i + 1 < memcard_frame_size; i++) expected ^= frame[i];
  if (memcard_frame_xor(frame) != expected) std::abort();

  const std::string fresh = folder + "/fresh.mcd";
  if (memcard_create_blank(fresh.c_str()) != 0) std::abort();
  const std::string card = read_test_file(fresh);
  std::vector<uint8_t> image(memcard_image_size);
  memcard_format(image.data());
  if (card.size() != memcard_image_size || std::memcmp(card.data(), image.data(), card.size()) != 0) std::abort();
  for (int f : {0, 1, 15, 16, 35, 63}) {
    const uint8_t* at = image.data() + size_t(f) * memcard_frame_size;
    if (at[memcard_frame_size - 1] != memcard_frame_xor(at)) std::abort();
  }
  return 0;
}
