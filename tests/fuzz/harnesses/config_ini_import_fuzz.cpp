// The launcher's import of config.ini, any bytes: every setting it maps
// stays inside its range (texts end inside their fields); exporting the
// imported settings against the defaults into the same file succeeds and
// imports back to the same values.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host/rom/launcher_records.h"
#include "launcher/core/config_ini/config_ini.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

// Both configs name the console and their ini path and set each listed feature flag to 1.
launcher_config snes_config(const char* path) {
  launcher_config config{};
  config.console_name = "SUPER NINTENDO";
  config.config_ini_path = path;
  config.shader_feature = config.display_aspect_feature = config.frame_blend_feature = 1;
  config.vsync_feature = config.renderer_feature = config.msu1_feature = 1;
  config.run_ahead_feature = config.rewind_feature = 1;
  return config;
}

// Text fields must hold a NUL within the row's size; numbers are read as four bytes through
// memcpy, since the offset need not be aligned, and pass when zero or within min to max, so with
// range 1 to 8 both 0 and 8 pass but 9 aborts.
void check_ranges(const launcher_settings& settings) {
  for (const config_ini_row& row : config_ini_map) {
    const uint8_t* field = reinterpret_cast<const uint8_t*>(&settings) + row.settings_offset;
    if (row.kind == config_ini_text) {
      if (!std::memchr(field, 0, row.size)) std::abort();
      continue;
    }
    int32_t value;
    std::memcpy(&value, field, sizeof value);
    if (value != 0 && (value < row.min || value > row.max)) std::abort();
  }
}

// Only mapped fields are compared: texts up to their NUL, numbers by their four bytes, so bytes
// after a text's end may differ.
bool same_mapped(const launcher_settings& a, const launcher_settings& b) {
  for (const config_ini_row& row : config_ini_map) {
    const uint8_t* x = reinterpret_cast<const uint8_t*>(&a) + row.settings_offset;
    const uint8_t* y = reinterpret_cast<const uint8_t*>(&b) + row.settings_offset;
    if (row.kind == config_ini_text ? std::strcmp(reinterpret_cast<const char*>(x), reinterpret_cast<const char*>(y)) != 0
                                    : std::memcmp(x, y, sizeof(int32_t)) != 0)
      return false;
  }
  return true;
}

}  // namespace

MOSSEL_FUZZ_HARNESS(config_ini_import) {
  const std::string folder = fuzz_scratch_folder();
  const std::string path = folder + "/config.ini";
  if (!fuzz_write_file(path, data, size)) std::abort();
  const launcher_config config = snes_config(path.c_str());
  // The baseline stays value-initialised and stands for the defaults the export is measured
  // against.
  auto baseline = std::make_unique<launcher_settings>();
  auto imported = std::make_unique<launcher_settings>();
  config_ini_import(imported.get(), &config);
  check_ranges(*imported);

  const std::string fresh = folder + "/fresh.ini";
  const launcher_config fresh_config = snes_config(fresh.c_str());
  // Exporting into fresh.ini and importing it back must reproduce every mapped value.
  if (!config_ini_export(imported.get(), baseline.get(), &fresh_config)) std::abort();
  auto again = std::make_unique<launcher_settings>();
  config_ini_import(again.get(), &fresh_config);
  if (!same_mapped(*imported, *again)) std::abort();
  return 0;
}
