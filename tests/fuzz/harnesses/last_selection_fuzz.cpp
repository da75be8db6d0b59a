// rom.cfg, disc.cfg and bios.cfg of any bytes, read by the host (romcfg_read,
// into a buffer whose size the first input byte picks) and by the launcher
// (cfg_read_path): the result is one whole line without its line end, inside
// the buffer (a line that does not fit is refused, never cut), and the
// launcher takes it only when it names a file that opens.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "host/rom/rom_select.h"
#include "launcher/core/files/last_selection.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace fs = std::filesystem;

MOSSEL_FUZZ_HARNESS(last_selection) {
  if (size == 0) return 0;
  const size_t out_size = size_t(data[0]) + 1;
  const fs::path folder = fuzz_scratch_folder();
  for (const char* name : {"rom.cfg", "disc.cfg", "bios.cfg"}) {
    if (!fuzz_write_file((folder / name).string(), data + 1, size - 1)) std::abort();
  }
  if (!fuzz_write_file((folder / "game.sfc").string(), data, 1)) std::abort();

  romcfg_set_path_override((folder / "rom.cfg").c_str());
  std::unique_ptr<char[]> out(new char[out_size]);
  const int found = romcfg_read(out.get(), out_size);
  romcfg_set_path_override(nullptr);
  const size_t length = strnlen(out.get(), out_size);
  if (length == out_size || found != (length > 0 ? 1 : 0) || std::strpbrk(out.get(), "\n")) std::abort();

  // The launcher looks in the working directory first, then beside the
  // program: both are the scratch folder here.
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  exe_dir_override(folder.c_str());
  for (const char* name : {"rom.cfg", "disc.cfg"}) {
    std::unique_ptr<char[]> path(new char[out_size]);
    std::memset(path.get(), 'x', out_size);
    if (cfg_read_path(name, path.get(), out_size) != 1) continue;
    const size_t taken = strnlen(path.get(), out_size);
    if (taken == 0 || taken == out_size || std::strpbrk(path.get(), "\r\n")) std::abort();
  }
  exe_dir_override(nullptr);
  fs::current_path(previous);
  return 0;
}
