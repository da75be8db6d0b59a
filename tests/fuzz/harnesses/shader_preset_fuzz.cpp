// Shader presets and pass sources of any bytes, with includes: the input is
// the preset, its first pass's source and the file that source includes.
#include <cstdlib>
#include <string>

#include "host/shaders/shader_preset.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

MOSSEL_FUZZ_HARNESS(shader_preset) {
  const std::string folder = fuzz_scratch_folder();
  for (const char* name : {"/preset.glslp", "/pass.glsl", "/common.inc"}) {
    if (!fuzz_write_file(folder + name, data, size)) std::abort();
  }
  auto* preset = new shader_preset();
  shader_preset_parse(preset, (folder + "/preset.glslp").c_str());
  std::string text;
  shader_source_read(preset, (folder + "/pass.glsl").c_str(), &text);
  delete preset;
  return 0;
}
