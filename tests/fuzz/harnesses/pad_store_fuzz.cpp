// The gamepad store's input.ini of any bytes: after a binding is set the
// file loads back to the store the launcher holds (defaults and every
// device, d-pad duplicates repaired as at every load), and every line
// outside [gamepads], [mapping] and [mapping.<guid>] survives in order
// (blank lines aside).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/input/store/pad_layouts.h"
#include "launcher/input/store/pad_store.h"
#include "tests/fuzz/binding_lines.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

// The defaults and every controller, in GUID order: the file lists named
// controllers in [gamepads] before the mapping sections, so a controller
// with a name loads into an earlier slot than an unnamed one remembered
// before it.
std::string snapshot(const pad_store* store) {
  std::string out;
  for (const auto& action : store->defaults) out += std::string(action) + '\n';
  std::vector<std::string> devices;
  for (const pad_device& d : store->devices) {
    if (!d.used) continue;
    std::string text = std::string(d.guid) + '\n' + d.name + '\n' + std::to_string(d.name_custom) + ' ' +
                       std::to_string(d.deadzone) + '\n';
    for (const auto& action : d.map) text += std::string(action) + '\n';
    devices.push_back(text);
  }
  std::sort(devices.begin(), devices.end());
  for (const std::string& text : devices) out += text;
  return out;
}

// The sections the store rewrites, found as its writer finds them.
std::vector<bool> owned_lines(const std::vector<std::string>& lines) {
  std::vector<bool> owned;
  bool inside = false;
  for (const std::string& line : lines) {
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] == '[') {
      std::string name = line.substr(first + 1);
      name = name.substr(0, name.find(']'));
      for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
      inside = name == "gamepads" || name == "mapping" || name.rfind("mapping.", 0) == 0;
    }
    owned.push_back(inside || line.empty());
  }
  return owned;
}

}  // namespace

MOSSEL_FUZZ_HARNESS(pad_store) {
  const std::string path = fuzz_scratch_folder() + "/input.ini";
  if (!fuzz_write_file(path, data, size)) std::abort();
  const std::vector<std::string> before = binding_file_lines(binding_file_text(path));
  padstore_pool_reset();
  char guid[40] = "030000005e0400008e02000010010000";
  char name[64];
  const int devices = padstore_device_count(&psx_pad_spec, path.c_str());
  if (devices > 0 && size % 2) padstore_device_at(&psx_pad_spec, path.c_str(), int(size % devices), guid, sizeof guid, name, sizeof name);
  padstore_set_binding(&psx_pad_spec, path.c_str(), guid, int(size % 24), 1 + int(size % 2), int(size % 20),
                       size % 3 ? 1 : -1);
  // A d-pad direction set to a source another direction still holds goes
  // back to its own default at the next load, as the store repairs such
  // files; the rest loads back as held.
  pad_store held_store = *padstore_open(&psx_pad_spec, path.c_str());
  padstore_dedupe(&psx_pad_spec, held_store.defaults);
  for (pad_device& d : held_store.devices)
    if (d.used) padstore_dedupe(&psx_pad_spec, d.map);
  const std::string held = snapshot(&held_store);

  padstore_reload(&psx_pad_spec, path.c_str());
  if (snapshot(padstore_open(&psx_pad_spec, path.c_str())) != held) std::abort();
  const std::vector<bool> owned = owned_lines(before);
  std::vector<std::string> foreign;
  for (size_t i = 0; i < before.size(); i++)
    if (!owned[i]) foreign.push_back(before[i]);
  if (!foreign_lines_survive(foreign, binding_file_lines(binding_file_text(path)),
                             [](const std::string&) { return false; }))
    std::abort();
  padstore_pool_reset();
  return 0;
}
