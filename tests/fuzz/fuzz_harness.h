// One fuzz harness = one function over arbitrary bytes. The same function
// runs under libFuzzer (one program per harness, clang builds) and in the
// replay test, which feeds it every kept seed and regression input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using fuzz_function = int (*)(const uint8_t* data, size_t size);

struct fuzz_harness {
  const char* name;
  fuzz_function run;
};

// Harnesses known to this program, in registration order.
const std::vector<fuzz_harness>& fuzz_harnesses();
bool fuzz_register(const char* name, fuzz_function run);

// Defines `int fuzz_<name>(const uint8_t*, size_t)` and registers it.
#define MOSSEL_FUZZ_HARNESS(name)                                               \
  int fuzz_##name(const uint8_t* data, size_t size);                            \
  [[maybe_unused]] static const bool fuzz_registered_##name =                   \
      fuzz_register(#name, fuzz_##name);                                        \
  int fuzz_##name(const uint8_t* data, size_t size)
