/*
 * Keeps the harness list in a function-local static, so registrations made from other files'
 * static initializers always find it constructed.
 */
#include "tests/fuzz/fuzz_harness.h"

namespace {
std::vector<fuzz_harness>& registry() {
  static std::vector<fuzz_harness> harnesses;
  return harnesses;
}
}  // namespace

const std::vector<fuzz_harness>& fuzz_harnesses() { return registry(); }

bool fuzz_register(const char* name, fuzz_function run) {
  registry().push_back({name, run});
  return true;
}
