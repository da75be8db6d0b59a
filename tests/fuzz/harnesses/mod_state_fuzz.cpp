// state.toml of any bytes: what the reader accepts, the writer writes back
// and the reader reads again to the same selections.
#include <cstdlib>
#include <string>

#include "mods/catalog/mod_manager.h"
#include "mods/install/mod_state_file.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

MOSSEL_FUZZ_HARNESS(mod_state) {
  mod_manager manager;
  manager.mods_dir = fuzz_scratch_folder();
  if (!fuzz_write_file((manager.mods_dir / "state.toml").string(), data, size)) std::abort();
  std::string error;
  if (!read_mod_state(manager, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (!write_mod_state(manager, &error)) std::abort();
  mod_manager again;
  again.mods_dir = manager.mods_dir;
  if (!read_mod_state(again, &error)) std::abort();
  if (again.shared_resource_paths != manager.shared_resource_paths ||
      mod_state_text(again) != mod_state_text(manager))
    std::abort();
  return 0;
}
