// QMT_SCRIPT of any bytes (up to the first NUL): the script splits into at
// most 64 non-empty commands without separators or leading blanks, all
// inside its own text, and stepping through them on a model without a
// window ends or waits without harm.
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/shell/frame/dbg_script.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/launcher/model_fixture.h"

MOSSEL_FUZZ_HARNESS(dbg_script) {
  const std::string value(reinterpret_cast<const char*>(data), size);
  dbg_script* script = dbgscript_state();
  dbgscript_parse(script, value.c_str());
  if (script->count < 0 || script->count > dbgscript_max_commands || script->present != (script->count > 0))
    std::abort();
  for (int i = 0; i < script->count; i++) {
    const char* command = script->commands[i];
    if (command < script->text || command >= script->text + sizeof script->text) std::abort();
    if (!command[0] || std::strchr(command, ';') || std::strchr(" \t\r\n", command[0])) std::abort();
  }

  auto model = make_test_model();
  // Waits may ask for many frames: a few hundred steps are enough to reach
  // every command that is not behind a long wait.
  for (int frame = 0; frame < 256 && model->action == model_action_none; frame++) {
    dbgscript_frame(nullptr, model.get());
    if (model->player < 0 || model->player > 7) std::abort();
  }
  dbgscript_parse(script, "");
  return 0;
}
