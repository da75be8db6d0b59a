// launcher-window.ini of any bytes: the sizes read are both inside
// 200..16384 or nothing is read; what is read writes and reads back the same.
#include <cstdlib>
#include <string>

#include "launcher/shell/window/window_size_file.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

MOSSEL_FUZZ_HARNESS(window_size) {
  const std::string folder = fuzz_scratch_folder();
  const std::string path = folder + "/launcher-window.ini";
  if (!fuzz_write_file(path, data, size)) std::abort();
  int width = -1, height = -1;
  if (!window_size_read(path.c_str(), &width, &height)) {
    if (width != -1 || height != -1) std::abort();
    return 0;
  }
  if (width < 200 || width > 16384 || height < 200 || height > 16384) std::abort();
  if (!window_size_write(path.c_str(), width, height)) std::abort();
  int again_width = 0, again_height = 0;
  if (!window_size_read(path.c_str(), &again_width, &again_height)) std::abort();
  if (again_width != width || again_height != height) std::abort();
  const std::string line(reinterpret_cast<const char*>(data), size);
  const int parsed = parse_window_size(line.c_str());
  if (parsed != 0 && (parsed < 200 || parsed > 16384)) std::abort();
  return 0;
}
