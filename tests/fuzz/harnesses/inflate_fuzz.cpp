// DEFLATE against zlib's raw inflate: where zlib decodes a stream, ours gives
// the same bytes. Ours may also accept streams with incomplete Huffman sets,
// which zlib refuses; that is by design, so only agreement on zlib's
// successes and on shared successes is required.
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "mods/archive/inflate.h"
#include "tests/fuzz/fuzz_harness.h"

namespace {

constexpr size_t output_cap = 1 << 20;

// Raw-inflates with zlib; true with the output only when the final block
// ends within the cap.
bool zlib_inflate(const uint8_t* data, size_t size, std::vector<uint8_t>* out) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) std::abort();
  out->assign(output_cap, 0);
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = out->data();
  stream.avail_out = static_cast<uInt>(out->size());
  const int result = inflate(&stream, Z_FINISH);
  out->resize(stream.total_out);
  inflateEnd(&stream);
  return result == Z_STREAM_END;
}

}  // namespace

MOSSEL_FUZZ_HARNESS(inflate) {
  std::vector<uint8_t> expected;
  const bool zlib_ok = zlib_inflate(data, size, &expected);

  std::vector<uint8_t> ours;
  if (zlib_ok) {
    if (!inflate_raw(data, size, expected.size(), &ours) || ours != expected) std::abort();
    // One byte less room than the stream needs must be refused.
    if (!expected.empty() && inflate_raw(data, size, expected.size() - 1, &ours)) std::abort();
    return 0;
  }
  // Where zlib refused or ran past the cap, our decode must at least stay
  // within the size it is given.
  const size_t guess = size * 4;
  if (inflate_raw(data, size, guess, &ours) && ours.size() != guess) std::abort();
  return 0;
}
