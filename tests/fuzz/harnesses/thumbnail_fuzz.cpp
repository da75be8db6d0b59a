// .thumb files of any bytes: read whole or refused.
#include <cstdlib>
#include <string>
#include <vector>

#include "persist/states/thumbnail.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

MOSSEL_FUZZ_HARNESS(thumbnail) {
  const std::string path = fuzz_scratch_folder() + "/slot1.thumb";
  if (!fuzz_write_file(path, data, size)) std::abort();
  // The buffer holds thumb_pixels values for thumbnail_read to fill.
  std::vector<uint32_t> thumb(thumb_pixels);
  const bool ok = thumbnail_read(path.c_str(), thumb.data());
  // A file shorter than thumb_file_size must be refused; a file at or above that size may be read
  // or refused.
  if (ok && size < static_cast<size_t>(thumb_file_size)) std::abort();
  return 0;
}
