// The network settings file of any bytes: every field read is ended inside
// its buffer, and writing what was read and reading it back on a fresh
// model gives the same lobby URL, address and port. The file's path is
// relative to the working folder, so the run moves into the scratch folder
// and back.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/netplay/files/netplay_settings_file.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

bool ended(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

}  // namespace

MOSSEL_FUZZ_HARNESS(network_settings) {
  namespace fs = std::filesystem;
  const std::string folder = fuzz_scratch_folder();
  fs::create_directories(folder + "/saves/netplay");
  if (!fuzz_write_file(folder + "/" + netplay_settings_path, data, size)) std::abort();
  const fs::path previous = fs::current_path();
  fs::current_path(folder);

  auto model = std::make_unique<launcher_model>();
  netplay_settings_read(model.get());
  const netplay_page_state& page = model->netplay_page;
  if (!ended(page.lobby_url_edit, sizeof page.lobby_url_edit) || !ended(page.preferred_ip, sizeof page.preferred_ip) ||
      !ended(page.advertised_ip, sizeof page.advertised_ip) || !ended(page.preferred_port, sizeof page.preferred_port))
    std::abort();
  if (!netplay_settings_write(model.get())) std::abort();
  auto back = std::make_unique<launcher_model>();
  netplay_settings_read(back.get());
  const netplay_page_state& again = back->netplay_page;
  if (std::strcmp(again.lobby_url_edit, page.lobby_url_edit) != 0 ||
      std::strcmp(again.advertised_ip, page.advertised_ip[0] ? page.advertised_ip : page.preferred_ip) != 0 ||
      std::strcmp(again.preferred_port, page.preferred_port) != 0)
    std::abort();

  fs::current_path(previous);
  return 0;
}
