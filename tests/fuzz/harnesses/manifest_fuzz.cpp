// manifest.toml of any bytes: a parse either succeeds or says why.
#include <cstdlib>
#include <string>

#include "mods/manifest/manifest_parse.h"
#include "mods/catalog/mod_model.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"

MOSSEL_FUZZ_HARNESS(manifest) {
  const std::string path = fuzz_scratch_folder() + "/manifest.toml";
  if (!fuzz_write_file(path, data, size)) std::abort();
  mod_manifest manifest;
  std::string error;
  if (!parse_mod_manifest(path, &manifest, &error) && error.empty()) std::abort();
  return 0;
}
