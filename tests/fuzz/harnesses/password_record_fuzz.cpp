// A save file of any bytes holding (or not) the 22-byte password record at
// offset 0 and at offset 64: loading shows a well-formed password or
// nothing; storing one rewrites the record alone, keeps every other byte and
// reads back. The same bytes as a password text file show at most one line.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/core/saves/game_password.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/test_paths.h"

namespace {

constexpr size_t record_size = 22;

// "dddd-dddd-dddd" with digits 1 to 8, or empty.
bool shown_well(const char* text) {
  if (!text[0]) return true;
  if (std::strlen(text) != 14) return false;
  for (int i = 0; i < 14; i++) {
    const bool dash = i == 4 || i == 9;
    if (dash ? text[i] != '-' : (text[i] < '1' || text[i] > '8')) return false;
  }
  return true;
}

void check_save_file(const std::string& path, const std::string& input, int32_t offset) {
  auto model = make_test_model();
  model->password_save_path = path.c_str();
  model->password_save_size = 256;
  model->password_offset = offset;
  launcher_password_load(model.get());
  if (!shown_well(model->password_text)) std::abort();

  launcher_password_set(model.get(), "1234-5678-8765");
  if (model->job_error[0] || std::strcmp(model->password_text, "1234-5678-8765") != 0) std::abort();
  const std::string after = read_test_file(path);
  const size_t end = size_t(offset) + record_size;
  if (after.size() != std::max<size_t>({input.size(), size_t(256), end})) std::abort();
  for (size_t i = 0; i < after.size(); i++) {
    if (i >= size_t(offset) && i < end) continue;
    const char before = i < input.size() ? input[i] : 0;
    if (after[i] != before) std::abort();
  }
}

}  // namespace

MOSSEL_FUZZ_HARNESS(password_record) {
  const std::string folder = fuzz_scratch_folder();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string save = folder + "/game.srm";
  for (int32_t offset : {0, 64}) {
    if (!fuzz_write_file(save, data, size)) std::abort();
    check_save_file(save, input, offset);
  }

  const std::string text = folder + "/password.txt";
  if (!fuzz_write_file(text, data, size)) std::abort();
  auto model = make_test_model();
  model->password_text_path = text.c_str();
  launcher_password_load(model.get());
  if (std::strchr(model->password_text, '\n') || std::strlen(model->password_text) >= sizeof model->password_text)
    std::abort();
  return 0;
}
