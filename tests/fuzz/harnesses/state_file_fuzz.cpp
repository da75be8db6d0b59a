// The end of a save-state file of any bytes: the identity chunk is read
// within the file, and a file it passes with the chunk removed really ends
// with a chunk that names its bytes.
#include <cstdlib>

#include "persist/states/state_identity.h"
#include "runtime/system/hash.h"
#include "tests/fuzz/fuzz_harness.h"

MOSSEL_FUZZ_HARNESS(state_file) {
  size_t state_length = 0;
  const bool accepted = state_identity_check(data, size, &state_length);
  if (state_length > size) std::abort();
  if (!accepted || state_length == size) return 0;
  if (state_length != size - state_identity_size) std::abort();
  const uint8_t* crc = data + size - 4;
  const uint32_t stored = uint32_t(crc[0] | crc[1] << 8 | crc[2] << 16 | uint32_t(crc[3]) << 24);
  if (stored != crc32(data, state_length)) std::abort();
  return 0;
}
