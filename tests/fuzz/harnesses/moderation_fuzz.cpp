// moderation.ini of any bytes: every loaded entry has an id that the list
// could store itself (non-empty, at most 39 bytes, no ";", "=" or control
// bytes, no leading "[", "#" or ";", no outer blanks), found under that id,
// with a kind of 1 or 2; ids are unique; saving and loading again gives the
// same entries (the file holds the ignored section before the blocked one,
// so a hand-edited file listing blocked players first comes back in another
// order); an id taken from the input is refused or reads back as itself.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/netplay/files/moderation.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

bool storable(const std::string& id) {
  if (id.empty() || id.size() > 39 || id[0] == '[' || id[0] == '#' || id[0] == ';') return false;
  if (id.front() == ' ' || id.front() == '\t' || id.back() == ' ' || id.back() == '\t') return false;
  for (unsigned char c : id)
    if (c < 0x20 || c == 0x7F || c == ';' || c == '=') return false;
  return true;
}

struct row {
  std::string id, name;
  int32_t kind;
  auto operator<=>(const row&) const = default;
};

std::vector<row> sorted_rows() {
  std::vector<row> out;
  for (int i = 0; i < moderation_count(); i++) {
    char id[40], name[64];
    int32_t kind = 0;
    if (!moderation_entry_at(i, id, sizeof id, name, sizeof name, &kind)) std::abort();
    out.push_back({id, name, kind});
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

MOSSEL_FUZZ_HARNESS(moderation) {
  const std::string folder = fuzz_scratch_folder();
  if (!fuzz_write_file(folder + "/moderation.ini", data, size)) std::abort();
  moderation_load(folder.c_str());
  const std::vector<row> loaded = sorted_rows();
  for (size_t i = 0; i < loaded.size(); i++) {
    const row& r = loaded[i];
    if (!storable(r.id) || (r.kind != 1 && r.kind != 2) || moderation_kind(r.id.c_str()) != r.kind) std::abort();
    for (size_t k = 0; k < i; k++)
      if (loaded[k].id == r.id) std::abort();
  }
  if (moderation_save() != 0) std::abort();
  moderation_load(folder.c_str());
  if (sorted_rows() != loaded) std::abort();

  // The input's first line as an id to block.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string id = text.substr(0, std::min(text.find('\n'), size_t(64)));
  if (id.find('\0') != std::string::npos || moderation_count() >= moderation_capacity) return 0;
  const int before = moderation_count();
  moderation_set(id.c_str(), "label", 2);
  moderation_load(folder.c_str());
  const bool refused = moderation_count() == before && moderation_kind(id.c_str()) != 2;
  if (!refused && (!storable(id) || moderation_kind(id.c_str()) != 2)) std::abort();
  return 0;
}
