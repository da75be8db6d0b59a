// Battery RAM files of any bytes: the input is save.srm and save.srm.bak
// (its first two bytes give the length of the first). Loading takes a file
// of the exact size and loses none: whatever it refuses stays on disk.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "persist/sram_file.h"
#include "runtime/system/snes_init.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_machine.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace fs = std::filesystem;

MOSSEL_FUZZ_HARNESS(battery_ram) {
  if (size < 2) return 0;
  fuzz_machine();
  const size_t first = std::min<size_t>(size - 2, size_t(data[0]) << 8 | data[1]);
  const std::string main_bytes(reinterpret_cast<const char*>(data + 2), first);
  const std::string backup_bytes(reinterpret_cast<const char*>(data + 2 + first), size - 2 - first);

  const fs::path folder = fuzz_scratch_folder();
  fs::create_directories(folder / "saves");
  std::ofstream(folder / "saves/save.srm", std::ios::binary) << main_bytes;
  std::ofstream(folder / "saves/save.srm.bak", std::ios::binary) << backup_bytes;

  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  std::memset(snes_sram, 0xA5, snes_sram_size);
  sram_load();
  fs::current_path(previous);

  std::set<std::string> kept;
  for (const auto& entry : fs::directory_iterator(folder / "saves")) {
    std::ifstream in(entry.path(), std::ios::binary);
    kept.insert({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  }
  if (!kept.count(main_bytes) || !kept.count(backup_bytes)) std::abort();
  const std::string loaded(reinterpret_cast<const char*>(snes_sram), snes_sram_size);
  if (main_bytes.size() == snes_sram_size && loaded != main_bytes) std::abort();
  return 0;
}
