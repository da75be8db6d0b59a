// The emoji encoding and its reverse on any bytes (cut at the first NUL, as
// the C strings they take): private-use code points of the input never
// survive encoding, decoding the encoding gives the input without them, the
// edit field's re-encoding changes nothing, and a short buffer holds a
// prefix of the long one's text, always ended.
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/shell/fonts/emoji_glyph_cache.h"
#include "launcher/shell/fonts/emoji_rasterizer.h"
#include "launcher/shell/fonts/flag_sheet.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

// No colour font (the machine's must not steer the run) and a flag sheet
// whose every cell is drawn: flags become glyphs, other emoji stay text.
void prepare_backend() {
  static bool done = false;
  if (done) return;
  done = true;
  emoji_backend_use_font("/no/such/emoji.ttf");
  std::vector<unsigned char> rgba(26 * 26 * 4, 255);
  const std::string sheet = fuzz_scratch_folder() + "/flags.png";
  if (!stbi_write_png(sheet.c_str(), 26, 26, 4, rgba.data(), 26 * 4) || !flag_sheet_load(sheet.c_str())) std::abort();
}

using text_function = void (*)(const char*, char*, size_t);

// The function's output in a buffer of exactly `size` bytes (on the heap,
// so that a write past it is caught), which must hold an ended text.
std::string run(text_function function, const std::string& text, size_t size) {
  std::vector<char> buffer(size, '\x7F');
  function(text.c_str(), buffer.data(), size);
  if (std::memchr(buffer.data(), 0, size) == nullptr) std::abort();
  return buffer.data();
}

// UTF-8 code points of the text; invalid bytes give 0xFFFFFFFF.
std::vector<uint32_t> code_points(const std::string& text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    bool valid = n > 0 && i + n <= text.size();
    uint32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    for (size_t k = 1; valid && k < n; k++) {
      const unsigned char t = static_cast<unsigned char>(text[i + k]);
      valid = (t & 0xC0) == 0x80;
      c = c << 6 | (t & 0x3F);
    }
    out.push_back(valid ? c : 0xFFFFFFFFu);
    i += valid ? n : 1;
  }
  return out;
}

bool is_prefix(const std::string& part, const std::string& whole) { return whole.compare(0, part.size(), part) == 0; }

}  // namespace

MOSSEL_FUZZ_HARNESS(emoji_text) {
  prepare_backend();
  emoji_glyphs_clear();
  emoji_glyphs_rebuild(nullptr, 18.0f);
  if (size == 0) return 0;
  const size_t small = 1 + data[0] % 64;
  const std::string text(reinterpret_cast<const char*>(data + 1), strnlen(reinterpret_cast<const char*>(data + 1), size - 1));
  const size_t large = text.size() * 4 + 16;

  const std::string encoded = run(emoji_encode_text, text, large);
  for (uint32_t c : code_points(encoded)) {
    const bool private_use = (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c != 0xFFFFFFFFu);
    if (!private_use) continue;
    const emoji_glyph* glyph = emoji_glyph_at(int(c) - int(emoji_first_glyph));
    if (glyph == nullptr || !glyph->rasterised) std::abort();  // outside text posing as a glyph
  }
  const std::string stripped = run(emoji_strip_private_use, text, text.size() + 1);
  const std::string decoded = run(emoji_decode_text, encoded, large);
  if (decoded != stripped) std::abort();
  if (run(emoji_encode_text, decoded, large) != encoded) std::abort();

  if (!is_prefix(run(emoji_encode_text, text, small), encoded)) std::abort();
  if (!is_prefix(run(emoji_decode_text, encoded, small), decoded)) std::abort();
  if (!is_prefix(run(emoji_strip_private_use, text, small), stripped)) std::abort();
  return 0;
}
