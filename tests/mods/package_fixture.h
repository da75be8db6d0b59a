// Mod packages for the catalog, install and provider tests: a minimal
// manifest's text and an archive of chosen entries.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tests/support/zip_builder.h"

inline std::string manifest_text(const std::string& id, const std::string& version) {
    return "format_version = 1\nid = \"" + id + "\"\nversion = \"" + version +
           "\"\nname = \"N\"\n[[target]]\ngame_id = \"g\"\nrom_sha256 = \"" + std::string(64, 'b') +
           "\"\n[[feature]]\nid = \"f\"\nname = \"F\"\n";
}

inline zip_build_archive zip_of(std::vector<zip_build_entry> entries) {
    zip_build_archive zip;
    zip.entries = std::move(entries);
    return zip;
}
