// Host test scripts of any bytes: parsed, then stepped frame by frame with
// stand-in hooks until they end or 600 frames pass.
#include <cstdlib>
#include <string>

#include "host/app/test_script.h"
#include "tests/fuzz/fuzz_harness.h"

namespace {
void no_op() {}
int state_io(int, int) { return 1; }
int renderer_is_new() { return 0; }
int dump(const char*) { return 1; }
uint32_t frame_number() { return 0; }
const script_hooks hooks = {no_op, state_io, no_op, no_op, renderer_is_new, dump, frame_number};
}  // namespace

MOSSEL_FUZZ_HARNESS(test_script) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  script_set_hooks(&hooks);
  script_clear();
  script_parse_text(text.c_str());
  for (int frame = 0; frame < 600 && !script_ended(); ++frame) {
    script_step();
    script_apply_forcepokes();
  }
  script_clear();
  script_set_hooks(nullptr);
  return 0;
}
