/*
 * Applies the player's chosen patch to the verified source ROM and writes the result into a cache
 * directory, under a name built from the source and patch SHA-1s. It then publishes the cache
 * path, SHA-1 and CRC through the model and settings. Setting, toggling or clearing the patch
 * empties patched_rom_path and patched_sha1, so the next launcher_apply_patch call must rebuild
 * them. A separate MSU-1 path applies an IPS patch, writes the result beside the selected file and
 * selects that new file.
 */
#include "launcher/core/patch/launcher_patch.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/core/identity/game_identity.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/core/patch/patch_formats.h"
#include "platform/files/file_replace.h"
#include "runtime/system/hash.h"

namespace {

// Copies the message into patch_status and returns false, so each failure path in
// launcher_apply_patch can return in one statement.
bool fail_status(launcher_model* model, const char* text) {
    text_copy(model->patch_status, sizeof model->patch_status, text);
    return false;
}

// Start of the file name: after the last slash or backslash.
const char* file_name_part(const char* path) {
    // Every slash or backslash moves the start past itself, so "roms\\a/b.sfc" gives "b.sfc". A
    // path with no separator is returned whole.
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

// The extension of the selected file (from the last "." of its name, at
// most 12 characters), or ".rom".
std::string cache_extension(const char* path) {
    // Searches only the name part, so a dot in a directory name is never taken. "game.sfc" gives
    // ".sfc", while "game" or an extension over 12 characters gives ".rom".
    const char* dot = std::strrchr(file_name_part(path), '.');
    if (!dot || std::strlen(dot) > 12) return ".rom";
    return dot;
}

}  // namespace

// The separator is added only when dir does not already end in one. The 511-character cap matches
// cache_path[512] in launcher_apply_patch. On false, out is left untouched.
bool launcher_patch_cache_path(const launcher_model* model, const char* patch_sha1, char* out, size_t size) {
    std::string dir = model->patch_cache_dir ? model->patch_cache_dir : "";
    bool has_separator = !dir.empty() && (dir.back() == '/' || dir.back() == '\\');
    std::string path = dir + (has_separator ? "" : "/") + model->file_sha1 + "-" + patch_sha1 +
                       cache_extension(model->file_path);
    if (path.size() > 511 || path.size() + 1 > size) return false;
    text_copy(out, size, path.c_str());
    return true;
}

bool launcher_apply_patch(launcher_model* model) {
    // A null model is treated as "the launch may go on".
    if (!model) return true;
    launcher_settings& settings = model->settings;
    // With the feature off or the patch disabled, the unpatched file is the launch path. Derived
    // outputs are cleared, and the source path is recorded as the file itself.
    if (!model->patch_feature || !settings.patch_enabled) {
        model->patched_rom_path[0] = 0;
        model->patched_sha1[0] = 0;
        text_copy(settings.patch_source_path, sizeof settings.patch_source_path, model->file_path);
        settings.patched_sha1_text[0] = 0;
        settings.patched_crc_text[0] = 0;
        return true;
    }
    // The cache name embeds file_sha1, so an unverified source or a missing digest stops here.
    if (model->identity != identity_verified || !model->file_sha1[0])
        return fail_status(model, "The source ROM must verify before applying a patch.");
    if (!settings.patch_path[0] || !model->patch_cache_dir || !model->patch_cache_dir[0])
        return fail_status(model, "Patch file or cache directory is unavailable.");

    // Both files are held whole in memory. patch_apply sends a "BPS1" patch to the BPS decoder and
    // everything else to the IPS decoder.
    std::vector<uint8_t> source, patch, output;
    if (!read_whole_file(model->file_path, &source) || !read_whole_file(settings.patch_path, &patch))
        return fail_status(model, "Could not read the source ROM or patch file.");
    if (!patch_apply(source.data(), source.size(), patch.data(), patch.size(), &output))
        return fail_status(model, "Patch rejected: wrong source, invalid data, or checksum failure.");

    // One digest buffer serves both hashes: the patch SHA-1 names the cache entry, and the output
    // SHA-1 is checked and recorded.
    uint8_t digest[20];
    char patch_sha1[41], output_sha1[41];
    sha1_buf(patch.data(), patch.size(), digest);
    sha1_hex(digest, patch_sha1);
    sha1_buf(output.data(), output.size(), digest);
    sha1_hex(digest, output_sha1);
    // The build's expected SHA-1 is enforced only when it is non-empty. The comparison is exact,
    // so it must match sha1_hex's text form.
    if (model->patch_expected_sha1 && model->patch_expected_sha1[0] &&
        std::strcmp(model->patch_expected_sha1, output_sha1) != 0)
        return fail_status(model, "This executable was built for a different patch release.");
    // "%08x" gives eight zero-padded hex digits of the output CRC-32.
    std::snprintf(settings.patched_crc_text, sizeof settings.patched_crc_text, "%08x",
                  crc32_buf(output.data(), output.size()));

    // 512 bytes is the buffer that launcher_patch_cache_path's 511-character limit is sized for.
    char cache_path[512];
    if (!launcher_patch_cache_path(model, patch_sha1, cache_path, sizeof cache_path))
        return fail_status(model, "The patched-ROM cache path is too long.");
    // The safe replace writes a private temporary, syncs it and renames it
    // over the cache file; on failure it removes the temporary itself.
    std::string error;
    if (!platform_replace_file(cache_path, output.data(), output.size(), false, &error)) {
        // rfind with position 0 is a prefix test: an error starting "cannot replace" means the
        // data was written but the final rename failed.
        bool rename_failed = error.rfind("cannot replace", 0) == 0;
        return fail_status(model, rename_failed ? "Could not publish the patched-ROM cache."
                                                : "Could not write the patched-ROM cache.");
    }
    // The new launch path and digests are published only after the cache file is in place. Earlier
    // failures leave the previous values as they were.
    text_copy(model->patched_rom_path, sizeof model->patched_rom_path, cache_path);
    text_copy(model->patched_sha1, sizeof model->patched_sha1, output_sha1);
    text_copy(settings.patched_sha1_text, sizeof settings.patched_sha1_text, output_sha1);
    text_copy(settings.patch_source_path, sizeof settings.patch_source_path, model->file_path);
    text_copy(model->patch_status, sizeof model->patch_status, "Patch prepared and checksum-verified.");
    return true;
}

// A new patch file invalidates any cached output and status. The patch is enabled exactly when the
// path is non-empty, so an empty path disables it.
void launcher_set_patch_file(launcher_model* model, const char* path) {
    if (!model || !model->patch_feature) return;
    launcher_settings& settings = model->settings;
    text_copy(settings.patch_path, sizeof settings.patch_path, path);
    model->patched_rom_path[0] = 0;
    model->patched_sha1[0] = 0;
    model->patch_status[0] = 0;
    settings.patch_enabled = settings.patch_path[0] != 0;
}

void launcher_toggle_patch(launcher_model* model) {
    if (!model || !model->patch_feature) return;
    launcher_settings& settings = model->settings;
    // Either toggle direction drops the cached output, so the next apply rebuilds it from the
    // current settings.
    if (settings.patch_path[0]) {
        model->patched_rom_path[0] = 0;
        model->patched_sha1[0] = 0;
        settings.patch_enabled = !settings.patch_enabled;
    } else {
        settings.patch_enabled = 0;
        text_copy(model->patch_status, sizeof model->patch_status, "Select a patch file first.");
    }
}

// Clears every patch field regardless of patch_feature.
void launcher_patch_clear(launcher_model* model) {
    if (!model) return;
    launcher_settings& settings = model->settings;
    settings.patch_enabled = 0;
    settings.patch_path[0] = 0;
    settings.patch_source_path[0] = 0;
    settings.patched_sha1_text[0] = 0;
    settings.patched_crc_text[0] = 0;
    model->patched_rom_path[0] = 0;
    model->patched_sha1[0] = 0;
    model->patch_status[0] = 0;
}

// The dot is searched in the name part only. "dir/game.sfc" gives "dir/game.msu1.sfc", "a.b/game"
// gives "a.b/game.msu1", and 599 matches out_path[600].
bool launcher_msu1_output_path(const char* selected, char* out, size_t size) {
    const char* name = file_name_part(selected);
    const char* dot = std::strrchr(name, '.');
    std::string path(selected, size_t((dot ? dot : name + std::strlen(name)) - selected));
    path += ".msu1";
    if (dot) path += dot;
    if (path.size() > 599 || path.size() + 1 > size) return false;
    text_copy(out, size, path.c_str());
    return true;
}

// Needs an open offer, a selected file and a non-empty patch path. Read failures return silently
// and always use the IPS decoder, never BPS.
void launcher_write_msu1_rom(launcher_model* model) {
    if (!model || !model->msu1_patch_offer || !model->file_selected || !model->msu1_patch_path ||
        !model->msu1_patch_path[0])
        return;
    std::vector<uint8_t> source, patch, output;
    if (!read_whole_file(model->file_path, &source) || !read_whole_file(model->msu1_patch_path, &patch)) return;
    if (!ips_apply(source.data(), source.size(), patch.data(), patch.size(), &output)) {
        std::fprintf(stderr, "launcher: IPS patch failed (%s)\n", model->msu1_patch_path);
        return;
    }
    char out_path[600];
    if (!launcher_msu1_output_path(model->file_path, out_path, sizeof out_path)) return;
    // Written whole beside the player's file, or not at all: a failed write
    // leaves no partial ROM behind.
    std::string error;
    if (!platform_replace_file(out_path, output.data(), output.size(), false, &error)) {
        // A "cannot write" prefix in the error selects the short-write message; any other error
        // selects the generic one.
        bool short_write = error.rfind("cannot write", 0) == 0;
        std::fprintf(stderr, short_write ? "launcher: short write to %s\n" : "launcher: cannot write %s\n",
                     out_path);
        return;
    }
    std::fprintf(stderr, "launcher: wrote MSU-1 patched ROM: %s\n", out_path);
    // Marks the offer as done and hands the new file to launcher_select_file, so later launches
    // use the patched ROM.
    model->msu1_patched = 1;
    launcher_select_file(model, out_path);
}

// Skipping sets the same msu1_patched flag as a successful write, but writes nothing.
void launcher_msu1_patch_skip(launcher_model* model) {
    if (!model || !model->msu1_patch_offer) return;
    model->msu1_patch_offer = 0;
    model->msu1_patched = 1;
}
