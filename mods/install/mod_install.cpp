/*
 * Installs a package archive. It checks the extension, reads the whole file and its zip directory,
 * extracts everything into a fresh staging folder, then parses and checks the manifest there. It
 * publishes by renaming that folder to packages/{id}/{version}. After extraction, every failure
 * goes through fail_staged, which removes the staging folder. Staging folders left by killed
 * installs are swept before each new install.
 */
#include "mods/install/mod_install.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include "mods/archive/read_file_bytes.h"
#include "mods/archive/zip_extract.h"
#include "mods/archive/zip_path.h"
#include "mods/archive/zip_reader.h"
#include "mods/manifest/manifest_parse.h"
#include "mods/catalog/mod_catalog.h"

namespace fs = std::filesystem;

namespace {

bool fail(std::string* error, const std::string& message) {
    *error = message;
    return false;
}

bool fail_staged(const std::string& staging, std::string* error, const std::string& message) {
    remove_staging_dir(staging);
    return fail(error, message);
}

bool has_root_manifest(const std::vector<zip_entry>& entries) {
    for (const zip_entry& entry : entries)
        if (entry.name == "manifest.toml" && !entry.is_dir) return true;
    return false;
}

std::string staging_folder(const std::string& mods_dir) {
    // The steady clock's nanosecond count keeps the name apart from other staging folders, giving
    // for example mods/.staging-123456789.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    return (fs::path(mods_dir) / (".staging-" + std::to_string(ns))).string();
}

// An install killed before its rename leaves its staging folder behind.
// Staging folders untouched for a minute are removed; a younger one may
// belong to an install still running.
void remove_stale_staging(const std::string& mods_dir) {
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (auto it = fs::directory_iterator(mods_dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // rfind at position 0 is a prefix test, so only names beginning with .staging- are
        // considered.
        if (it->path().filename().string().rfind(".staging-", 0) != 0) continue;
        std::error_code status_error;
        // symlink_status does not follow links, so a link named like a staging folder is skipped
        // rather than removed.
        if (!fs::is_directory(it->symlink_status(status_error)) || status_error) continue;
        const auto written = fs::last_write_time(it->path(), status_error);
        // A folder last written 30 seconds ago is kept and one written 90 seconds ago is removed;
        // if the time cannot be read, the folder is kept.
        if (status_error || now - written < std::chrono::minutes(1)) continue;
        remove_staging_dir(it->path().string());
    }
}

// One plain folder name that names the same version when the scan reads it
// back: no separators, no drive colon, no "." or "..", no control bytes
// (a NUL would cut the name the system sees).
bool version_is_folder_name(const std::string& version) {
    if (version == "." || version == "..") return false;
    for (const char c : version) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes are compared unsigned, so UTF-8 bytes above 0x7F pass while 0x00 to 0x1F and 0x7F
        // fail; "1.2.0" passes, "1/2" and "a:b" fail.
        if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

}  // namespace

bool mod_archive_extension_ok(const std::string& archive_path) {
    const std::string name = fs::path(archive_path).filename().string();
    const size_t dot = name.rfind('.');
    // dot != 0 rejects a bare ".rededed" with no stem; "pack.rededed" passes, while
    // "pack.rededed.zip" and "pack.REDEDED" fail.
    return dot != std::string::npos && dot != 0 && name.substr(dot) == ".rededed";
}

bool install_mod_archive(const std::string& mods_dir, const std::string& archive_path, std::string* package_id,
                         std::string* version, std::string* error, bool replace) {
    if (!mod_archive_extension_ok(archive_path))
        return fail(error, "SNES mod archives must use the .rededed extension");
    std::vector<uint8_t> archive;
    std::vector<zip_entry> entries;
    if (!read_file_bytes(archive_path, &archive, error)) return false;
    if (!zip_read_central_directory(archive, &entries, error)) return false;
    if (!has_root_manifest(entries)) return fail(error, "archive has no root manifest.toml");

    // The sweep runs before this install's staging folder exists, so it cannot remove it.
    remove_stale_staging(mods_dir);
    const std::string staging = staging_folder(mods_dir);
    // A failed extraction has removed its own staging folder already, and
    // never anything it did not create.
    if (!zip_extract_all(archive, entries, staging, error)) return false;
    // The archive bytes are released once extracted, because only the staged files are read from
    // here on.
    archive.clear();
    archive.shrink_to_fit();

    mod_manifest manifest;
    if (!parse_mod_manifest((fs::path(staging) / "manifest.toml").string(), &manifest, error)) {
        remove_staging_dir(staging);
        return false;
    }
    // What the scan would refuse is refused here, before anything is published.
    if (manifest.id == mod_coverage_package_id)
        return fail_staged(staging, error, mod_coverage_replaced_message);
    // The version becomes a folder name in the target path below, so a version such as "../x" is
    // refused before that path is built.
    if (!version_is_folder_name(manifest.version))
        return fail_staged(staging, error,
                           "package version cannot be used as a folder name: " + zip_path_printable(manifest.version));

    const fs::path target = fs::path(mods_dir) / "packages" / manifest.id / manifest.version;
    std::error_code ec;
    // symlink_status also sees a plain file or a dangling link at the target, so anything holding
    // the name counts as installed.
    const fs::file_status existing = fs::symlink_status(target, ec);
    // A not_found status can arrive with an error code; only the other lookup failures abort.
    if (ec && existing.type() != fs::file_type::not_found)
        return fail_staged(staging, error, "cannot publish installed package: " + ec.message());
    if (existing.type() != fs::file_type::not_found) {
        if (!replace)
            return fail_staged(staging, error, manifest.id + " " + manifest.version + " is already installed");
        // The old version is removed before the rename, because renaming onto a non-empty folder
        // can fail.
        fs::remove_all(target, ec);
        if (ec) return fail_staged(staging, error, "cannot replace the installed package: " + ec.message());
    }
    fs::create_directories(target.parent_path(), ec);
    // create_directories makes packages/{id} for a package's first version; the rename is skipped
    // when that step failed.
    if (!ec) fs::rename(staging, target, ec);
    if (ec) return fail_staged(staging, error, "cannot publish installed package: " + ec.message());
    *package_id = manifest.id;
    *version = manifest.version;
    return true;
}
