/*
 * Wraps zlib's raw DEFLATE (window bits -15, so no header or checksum) as one-shot calls:
 * compression finishes in a single Z_FINISH pass, and inflation writes into a buffer sized from
 * the caller's expected length.
 */
#include "tests/support/zlib_raw.h"

#include <zlib.h>

#include <stdexcept>

std::vector<uint8_t> zlib_deflate_raw(const uint8_t* data, size_t size, int level, int strategy) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) throw std::runtime_error("deflateInit2");
    // deflateBound gives the worst-case output size, so a single Z_FINISH call should fit.
    std::vector<uint8_t> out(deflateBound(&z, uLong(size)) + 16);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // Freed before the result check, so the throw leaves no zlib state behind.
    deflateEnd(&z);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
    return out;
}

bool zlib_inflate_raw(const uint8_t* input, size_t input_size, size_t expected_size, std::vector<uint8_t>* out) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    // One spare byte shows a stream that would write past the expected size.
    out->assign(expected_size + 1, 0);
    z.next_in = const_cast<Bytef*>(input);
    z.avail_in = uInt(input_size);
    z.next_out = out->data();
    z.avail_out = uInt(out->size());
    const int result = inflate(&z, Z_FINISH);
    const size_t written = z.total_out;
    inflateEnd(&z);
    out->resize(written);
    // Truncated, failing or oversized streams all return false, and out still holds whatever was
    // written.
    return result == Z_STREAM_END && written == expected_size;
}
