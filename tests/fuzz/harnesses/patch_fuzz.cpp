// IPS, BPS and IPS32 patches against a 64 KiB source: any patch gives a
// whole result or a refusal with nothing in the output.
#include <cstdlib>
#include <vector>

#include "launcher/core/patch/patch_formats.h"
#include "tests/fuzz/fuzz_harness.h"

MOSSEL_FUZZ_HARNESS(patch) {
  static const std::vector<uint8_t> source = [] {
    std::vector<uint8_t> bytes(64 * 1024);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    return bytes;
  }();
  std::vector<uint8_t> out;
  const bool ok = patch_apply(source.data(), source.size(), data, size, &out);
  if (!ok && !out.empty()) std::abort();
  if (ok && out.size() > patch_size_limit) std::abort();
  return 0;
}
