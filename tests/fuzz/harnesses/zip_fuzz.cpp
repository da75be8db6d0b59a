// ZIP listing and extraction into a scratch folder: whatever the archive,
// nothing lands outside the destination and a failure leaves no destination.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mods/archive/zip_extract.h"
#include "mods/archive/zip_reader.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace fs = std::filesystem;

MOSSEL_FUZZ_HARNESS(zip) {
  const std::vector<uint8_t> archive(data, data + size);
  std::vector<zip_entry> entries;
  std::string error;
  if (!zip_read_central_directory(archive, &entries, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const fs::path scratch = fuzz_scratch_folder();
  const fs::path destination = scratch / "out";
  const bool ok = zip_extract_all(archive, entries, destination.string(), &error);
  std::error_code ec;
  if (!ok && (error.empty() || fs::exists(fs::symlink_status(destination, ec)))) std::abort();
  // Only the destination may exist in the scratch folder.
  for (const auto& entry : fs::directory_iterator(scratch, ec)) {
    if (entry.path() != destination) std::abort();
  }
  return 0;
}
