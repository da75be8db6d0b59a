/*
 * Hands each fuzz run one temporary folder for the process, made by mkdtemp on first request and
 * emptied on every request. A static owner removes the folder and its contents when the process
 * exits.
 */
#include "tests/fuzz/fuzz_scratch.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct scratch_owner {
  fs::path folder;
  ~scratch_owner() {
    std::error_code error;
    if (!folder.empty()) fs::remove_all(folder, error);
  }
};

scratch_owner& owner() {
  static scratch_owner scratch;
  return scratch;
}

}  // namespace

std::string fuzz_scratch_folder() {
  scratch_owner& scratch = owner();
  std::error_code error;
  if (scratch.folder.empty()) {
    std::string pattern = (fs::temp_directory_path() / "mossel-fuzz-XXXXXX").string();
    // mkdtemp fills the XXXXXX in place, so the string's own buffer is passed. A harness cannot go
    // on without the folder, so failure aborts.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    scratch.folder = pattern;
  }
  // Errors go into the error_code and are ignored. Only the entries are removed, so the path
  // handed out stays the same across runs.
  for (const auto& entry : fs::directory_iterator(scratch.folder, error)) fs::remove_all(entry.path(), error);
  return scratch.folder.string();
}

bool fuzz_write_file(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // The stream converts to false when opening or writing failed.
  return static_cast<bool>(out);
}
