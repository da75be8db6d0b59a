// Installing a ".rededed" archive: unpacked into a private staging folder of
// the mods folder, checked there, and moved into packages/{id}/{version} in
// one rename only when complete and valid.
#pragma once
#include <string>

// On success *package_id and *version name what was installed; on failure
// *error holds one message, the out texts are untouched and nothing under
// packages has changed (except that a replacing install may have removed the
// old version when publishing failed).
bool install_mod_archive(const std::string& mods_dir, const std::string& archive_path, std::string* package_id,
                         std::string* version, std::string* error, bool replace);

// The extension rule: the file name from its last dot, a leading dot not
// counting, compared exactly.
bool mod_archive_extension_ok(const std::string& archive_path);
