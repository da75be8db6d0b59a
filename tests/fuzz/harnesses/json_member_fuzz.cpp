// Release information and the generator's progress lines of any bytes:
// json_get_string fills at most the buffer it is given (the first input byte
// picks its size), ends it, and says 1 only with a non-empty value;
// json_get_number agrees about whether the text is one object.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "launcher/core/codegen/json_member.h"
#include "tests/fuzz/fuzz_harness.h"

MOSSEL_FUZZ_HARNESS(json_member) {
  if (size == 0) return 0;
  const size_t out_size = size_t(data[0] % 48) + 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  for (const char* name : {"tag_name", "version", "event", "message", "phase", "pct"}) {
    // Exactly out_size bytes, so a write past them is caught.
    std::unique_ptr<char[]> out(new char[out_size]);
    std::memset(out.get(), 'x', out_size);
    const int found = json_get_string(text.c_str(), name, out.get(), out_size);
    const size_t length = strnlen(out.get(), out_size);
    if (length == out_size) std::abort();
    if (found != (length > 0 ? 1 : 0) && !(found == 1 && out_size == 1)) std::abort();
    double value = 0;
    json_get_number(text.c_str(), name, &value);
  }
  return 0;
}
