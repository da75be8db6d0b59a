// save.srm.owner of any bytes: it is only read, a record that is there is
// never taken for none (save.srm would then go to whichever image came
// first), and only a text holding exactly 64 hex digits names an image, this
// one exactly when they are its digest.
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "persist/battery_owner.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

MOSSEL_FUZZ_HARNESS(battery_owner) {
  static const uint8_t image[32] = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,
                                    0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26,
                                    0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30};
  static const char image_hex[] = "1112131415161718191a1b1c1d1e1f202122232425262728292a2b2c2d2e2f30";
  const std::string battery = fuzz_scratch_folder() + "/save.srm";
  if (!fuzz_write_file(battery_owner_path(battery), data, size)) std::abort();

  std::string problem;
  const battery_owner owner = battery_owner_of(battery, image, &problem);
  if (owner == battery_owner::nobody) std::abort();
  if ((owner == battery_owner::unusable) == problem.empty()) std::abort();

  std::ifstream in(battery_owner_path(battery), std::ios::binary);
  const std::string after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (after != std::string(reinterpret_cast<const char*>(data), size)) std::abort();

  if (owner == battery_owner::unusable) return 0;
  std::string digits;
  for (char c : after)
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += char(std::tolower(static_cast<unsigned char>(c)));
  if (digits.size() != 64) std::abort();
  if ((owner == battery_owner::this_image) != (digits == image_hex)) std::abort();
  return 0;
}
