/*
 * Decides what the selected game file is and builds the texts shown about it. Selection records
 * the path and clears the old verdict. On cartridge systems it then opens the file once, reads it
 * and passes the bytes to launcher_identify, which strips a copier or iNES header, hashes the body
 * three ways and compares the digests with the model's expected hashes and known-dump rows. The
 * verdict is left in model->identity, identity_message, identified_as and the digest texts;
 * launcher_status_text and launcher_identity_report turn these into the status line and a longer
 * report. After identifying, selection refreshes disc matching, disc information, the MSU-1 offer,
 * the BIOS check and the save path, all of which read the new selection.
 */
#include "launcher/core/identity/game_identity.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/app/exe_dir.h"
#include "host/rom/path_too_long.h"
#include "host/rom/rom_image_size.h"
#include "launcher/core/bios/launcher_bios.h"
#include "launcher/core/disc/disc_set.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/core/saves/save_file_actions.h"
#include "platform/files/regular_file.h"
#include "runtime/system/hash.h"

namespace {

bool non_empty(const char* text) { return text && *text; }

const char* noun_of(const launcher_model* model) {
    return non_empty(model->media_noun) ? model->media_noun : "ROM";
}

// A null profile counts as a cartridge system, so the file is read and judged.
bool is_disc_system(const launcher_model* model) { return model->profile && model->profile->disc_system == 1; }

// Archive kind by signature at the start of the whole file, or null.
const char* archive_kind(const uint8_t* data, size_t size) {
    // Size is checked before each signature is read, so short data yields null. ZIP is "PK"
    // followed by 3 4, 5 6 or 7 8, the standard ZIP record markers.
    if (size >= 4 && data[0] == 'P' && data[1] == 'K' &&
        ((data[2] == 3 && data[3] == 4) || (data[2] == 5 && data[3] == 6) || (data[2] == 7 && data[3] == 8)))
        return "ZIP";
    static const uint8_t seven_zip[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
    static const uint8_t rar[6] = {'R', 'a', 'r', '!', 0x1A, 0x07};
    if (size >= 6 && std::memcmp(data, seven_zip, 6) == 0) return "7-Zip";
    if (size >= 6 && std::memcmp(data, rar, 6) == 0) return "RAR";
    if (size >= 2 && data[0] == 0x1F && data[1] == 0x8B) return "gzip";
    return nullptr;
}

// Clears what a previous verdict left, so a new selection never shows old digests or messages;
// file_sha1 is cleared by select_file instead.
void clear_identity(launcher_model* model) {
    model->file_size_text[0] = 0;
    model->identity = identity_none;
    model->crc_match = model->sha256_match = model->sha1_match = 0;
    model->file_sha256[0] = 0;
    model->file_crc32[0] = 0;
    model->identified_as[0] = 0;
    model->identity_message[0] = 0;
}

void set_unreadable(launcher_model* model, const char* message) {
    model->identity = identity_unreadable;
    text_copy(model->identity_message, sizeof model->identity_message, message);
}

// Reads the selected file's size and, on cartridge systems, identifies it.
// The file is opened once, as it is: a FIFO there (also one put in its
// place at any moment) is refused instead of waited on, and a folder is
// refused instead of measured with a length no file has.
void size_and_identify(launcher_model* model) {
    std::FILE* file = platform_open_regular_file(model->file_path, UINT64_MAX);
    if (!file) {
        // EISDIR or EINVAL means something other than a missing file is at the path, so the player
        // is told it could not be read rather than that it was moved.
        const bool no_file_there = errno == EISDIR || errno == EINVAL;
        // On disc systems nothing is written here; the disc section reports its own state.
        if (!is_disc_system(model))
            set_unreadable(model, no_file_there ? "This file could not be read."
                                                : "This file could not be opened. It may have been moved or deleted.");
        return;
    }
    // Size stays -1 when seeking or telling fails, so such a file is treated like an empty one and
    // ends with "This file is empty." on cartridge systems.
    off_t size = -1;
    if (fseeko(file, 0, SEEK_END) == 0) size = ftello(file);
    if (size > 0) {
        // Example: 4194304 bytes gives "4.00 MB (32 Mbit)", since 4194304 / 1048576 = 4 and
        // 4194304 * 8 / 1048576 = 32.
        std::snprintf(model->file_size_text, sizeof model->file_size_text, "%.2f MB (%ld Mbit)",
                      double(size) / 1048576.0, long(size * 8 / 1048576));
        if (!is_disc_system(model)) {
            // A file the start would refuse to load for its size is refused
            // here too, for the same reason; an archive keeps its own, and a
            // file larger than any ROM is not read at all.
            const std::string refusal = rom_image_size_refusal(uint64_t(size));
            std::vector<uint8_t> data;
            // A file over rom_image_max_size is never read, so its identity stays none and only
            // the size refusal below explains it.
            if (uint64_t(size) <= rom_image_max_size &&
                platform_read_open_file(file, rom_image_max_size, &data) == platform_read_ok)
                launcher_identify(model, data.data(), data.size());
            // The size refusal replaces any verdict but the archive one, so an archive small
            // enough to be read still tells the player to extract it.
            if (!refusal.empty() && model->identity != identity_archive)
                set_unreadable(model, ("This file is " + refusal + ".").c_str());
            else if (model->identity == identity_none)
                set_unreadable(model, "This file could not be read.");
        }
    }
    std::fclose(file);
    // Identity is still none here only when the size was not above zero, because every positive
    // size on a cartridge system gets a verdict or message above.
    if (!is_disc_system(model) && model->identity == identity_none) set_unreadable(model, "This file is empty.");
}

}  // namespace

bool launcher_path_fits(const launcher_model* model, const char* path) {
    // A null path counts as fitting because select_file turns it into an empty selection. The
    // length must be below the buffer size so the terminator fits.
    return !path || std::strlen(path) < sizeof model->file_path;
}

void launcher_show_path_too_long(launcher_model* model) {
    if (!model) return;
    char message[256];
    std::snprintf(message, sizeof message,
                  "The %s's path is longer than %zu characters, more than the launcher can hold, so it was not "
                  "selected. Move the file to a shorter path, then select it again.",
                  noun_of(model), sizeof model->file_path - 1);
    // Sets the unreadable verdict directly, without clear_identity, so digests from an earlier
    // file are left as they are.
    model->identity = identity_unreadable;
    text_copy(model->identity_message, sizeof model->identity_message, message);
    // The disc section shows no identity message.
    if (is_disc_system(model)) text_copy(model->job_error, sizeof model->job_error, message);
}

size_t game_file_header_size(const uint8_t* data, size_t size) {
    // A size that is whole kilobytes plus 512 bytes points to a copier header: 1049088 bytes is
    // 1048576 + 512, so 512 bytes are skipped. The iNES signature takes precedence and gives 16.
    size_t header = size % 1024 == 512 ? 512 : 0;
    if (size > 16 && data[0] == 'N' && data[1] == 'E' && data[2] == 'S' && data[3] == 0x1A) header = 16;
    return header;
}

bool known_dump_matches_file(const known_dump* row, const char* sha256_hex, const char* sha1_hex,
                             const char* crc32_hex) {
    if (!row) return false;
    const char* expected[3] = {row->sha256_text, row->sha1_text, row->crc32_text};
    const char* actual[3] = {sha256_hex, sha1_hex, crc32_hex};
    // Every digest the row gives must match case-insensitively, and at least one must be compared:
    // a row with no digests matches no file.
    int compared = 0;
    for (int i = 0; i < 3; i++) {
        if (!non_empty(expected[i])) continue;
        if (!text_equal_ignore_case(expected[i], actual[i])) return false;
        compared++;
    }
    return compared > 0;
}

bool launcher_has_accepted_dumps(const launcher_model* model) {
    if (!model || !model->known_dumps) return false;
    for (int i = 0; i < model->known_dump_count; i++)
        if (model->known_dumps[i].accepted) return true;
    return false;
}

bool launcher_rom_verified(const launcher_model* model) {
    return model && model->file_selected && model->identity == identity_verified;
}

void launcher_required_rom_text(const launcher_model* model, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    buffer[0] = 0;
    if (!model) return;
    bool any_accepted = false;
    // Accepted rows are joined with " or ", and each shows only its strongest digest: SHA-256,
    // else SHA-1, else CRC32.
    for (int i = 0; model->known_dumps && i < model->known_dump_count; i++) {
        const known_dump& row = model->known_dumps[i];
        if (!row.accepted) continue;
        text_appendf(buffer, size, "%s%s", any_accepted ? " or " : "",
                     non_empty(row.name) ? row.name : "the supported ROM");
        if (non_empty(row.sha256_text))
            text_appendf(buffer, size, " (SHA-256 %s)", row.sha256_text);
        else if (non_empty(row.sha1_text))
            text_appendf(buffer, size, " (SHA-1 %s)", row.sha1_text);
        else if (non_empty(row.crc32_text))
            text_appendf(buffer, size, " (CRC32 %s)", row.crc32_text);
        any_accepted = true;
    }
    // The built-in expectation is shown only when no row is accepted, and only its first SHA-256
    // or SHA-1. The buffer stays empty if the model expects nothing.
    if (any_accepted) return;
    if (model->expected_sha256_count && model->expected_sha256) {
        char hex[65];
        bytes_to_hex(model->expected_sha256, 32, hex);
        text_appendf(buffer, size, "the ROM it was built from (SHA-256 %s)", hex);
    } else if (model->expected_sha1_count && model->expected_sha1 && model->expected_sha1[0]) {
        text_appendf(buffer, size, "the ROM it was built from (SHA-1 %s)", model->expected_sha1[0]);
    } else if (model->has_expected_crc32) {
        text_appendf(buffer, size, "the ROM it was built from (CRC32 %08X)", model->expected_crc32);
    }
}

void launcher_identify(launcher_model* model, const uint8_t* data, size_t size) {
    if (!model) return;
    // Digests are taken over the body after any header, so a headered and a bare copy of the same
    // dump get the same hashes. The archive check below still looks at the whole data.
    size_t header = game_file_header_size(data, size);
    const uint8_t* body = data + header;
    size_t body_size = size - header;

    uint8_t sha256[32], sha1[20];
    uint32_t crc = crc32_buf(body, body_size);
    sha256_buf(body, body_size, sha256);
    sha1_buf(body, body_size, sha1);
    bytes_to_hex(sha256, 32, model->file_sha256);
    std::snprintf(model->file_crc32, sizeof model->file_crc32, "%08X", crc);
    sha1_hex(sha1, model->file_sha1);

    model->crc_match = model->has_expected_crc32 && crc == model->expected_crc32;
    model->sha256_match = 0;
    // When several hashes are expected, matching any one of them is enough.
    for (uint64_t i = 0; model->expected_sha256 && i < model->expected_sha256_count; i++)
        if (std::memcmp(model->expected_sha256 + 32 * i, sha256, 32) == 0) model->sha256_match = 1;
    model->sha1_match = 0;
    for (uint64_t i = 0; model->expected_sha1 && i < model->expected_sha1_count; i++)
        if (non_empty(model->expected_sha1[i]) && text_equal_ignore_case(model->expected_sha1[i], model->file_sha1))
            model->sha1_match = 1;

    // The first matching row is kept unless a later match is accepted and the kept one is not.
    // Example: rows A (not accepted) and B (accepted) both match, so B is chosen.
    const known_dump* chosen = nullptr;
    for (int i = 0; model->known_dumps && i < model->known_dump_count; i++) {
        const known_dump* row = &model->known_dumps[i];
        if (!known_dump_matches_file(row, model->file_sha256, model->file_sha1, model->file_crc32)) continue;
        if (!chosen || (row->accepted && !chosen->accepted)) chosen = row;
    }
    if (chosen) text_copy(model->identified_as, sizeof model->identified_as, chosen->name);

    bool has_crc = model->has_expected_crc32 != 0;
    bool has_sha256 = model->expected_sha256_count != 0;
    bool has_sha1 = model->expected_sha1_count != 0;
    // Every kind of expectation the model has must match. Example: CRC32 and SHA-1 are expected,
    // the CRC matches but the SHA-1 does not, so verification fails.
    bool expectation_failed = (has_crc && !model->crc_match) || (has_sha256 && !model->sha256_match) ||
                              (has_sha1 && !model->sha1_match);
    if ((has_crc || has_sha256 || has_sha1) && !expectation_failed) {
        model->identity = identity_verified;
        return;
    }

    char* message = model->identity_message;
    const size_t capacity = sizeof model->identity_message;
    message[0] = 0;
    // The archive check runs only when no known dump matched, so a known row always wins over the
    // signature test.
    if (!chosen) {
        if (const char* kind = archive_kind(data, size)) {
            model->identity = identity_archive;
            text_appendf(message, capacity,
                         "This is a %s archive, not a %s. Extract it first, then select the %s file that was "
                         "inside.",
                         kind, noun_of(model), noun_of(model));
            return;
        }
    }
    // An accepted known dump verifies the file even when the built-in expectations failed.
    if (chosen && chosen->accepted) {
        model->identity = identity_verified;
        return;
    }
    // Without a failed expectation, this point is reached only when the model expects no digests
    // at all. With no accepted rows either, there is nothing to demand, so no message is written.
    if (!expectation_failed && !launcher_has_accepted_dumps(model)) {
        model->identity = identity_not_verified;
        return;
    }

    char required[640];
    launcher_required_rom_text(model, required, sizeof required);
    const char* game = non_empty(model->title) ? model->title : "This game";
    if (chosen) {
        model->identity = identity_wrong_dump;
        text_appendf(message, capacity, "This is %s. %s needs %s.",
                     non_empty(chosen->name) ? chosen->name : "a different ROM", game, required);
        if (non_empty(chosen->note)) text_appendf(message, capacity, " %s", chosen->note);
    } else {
        model->identity = identity_not_recognised;
        char described[256] = {};
        // The host describes the headerless body. Its text is used only when it returns nonzero
        // and writes something non-empty.
        if (model->identify_fn &&
            model->identify_fn(model->identify_user_data, body, body_size, described, sizeof described) &&
            described[0])
            text_appendf(message, capacity, "This file matches no known dump. %s %s needs %s.", described, game,
                         required);
        else
            text_appendf(message, capacity,
                         "This file matches no known dump: it may be another revision or region, a hack, a "
                         "translation or a bad dump. %s needs %s.",
                         game, required);
    }
    // The game's dump note ends every wrong-dump and not-recognised message.
    if (non_empty(model->dump_note)) text_appendf(message, capacity, " %s", model->dump_note);
}

namespace {

// pair_sbi is false for the path an SBI callback returned: that path is
// selected as it is, so a callback that answers with another SBI path
// cannot send the selection round in circles.
void select_file(launcher_model* model, const char* path, bool pair_sbi) {
    // Also the path taken when an SBI callback hands back a file: with pair_sbi false, that result
    // is selected as it is.
    if (!model) return;
    // With a fixed selection, only re-selecting the file already selected goes through, which
    // re-identifies it. Any other path is ignored without a message.
    if (model->selection_fixed) {
        if (!path || !model->file_selected || std::strcmp(path, model->file_path) != 0) return;
    }
    if (!path) path = "";
    // An SBI path never becomes the selection itself. It goes to the host together with the
    // selected disc, and what the host returns is selected instead.
    if (pair_sbi && is_sbi_path(path)) {
        model->job_error[0] = 0;
        if (model->file_selected && model->sbi_fn) {
            char out[512] = {};
            if (model->sbi_fn(model->file_path, path, out, sizeof out, model->job_error, sizeof model->job_error)) {
                // Terminates the buffer in case the callback filled it completely.
                out[sizeof out - 1] = 0;
                select_file(model, out, false);
            }
        } else {
            text_copy(model->job_error, sizeof model->job_error,
                      "Select a supported disc first, then select its matching SBI file.");
        }
        return;
    }

    model->job_error[0] = 0;
    // A path that does not fit becomes an empty selection instead of a cut one, which could name a
    // different file.
    const bool too_long = !launcher_path_fits(model, path);
    if (too_long) {
        tell_path_too_long("game file", path, sizeof model->file_path - 1);
        path = "";
    }
    // The path may point into the model itself (re-identification).
    char chosen[sizeof model->file_path];
    // Copying first matters because path may be model->file_path itself, and writing file_path
    // while reading from it would overlap.
    text_copy(chosen, sizeof chosen, path);
    model->file_selected = chosen[0] != 0;
    text_copy(model->file_path, sizeof model->file_path, chosen);
    model->file_sha1[0] = 0;
    model->patched_rom_path[0] = 0;
    model->patched_sha1[0] = 0;
    const char* name = chosen;
    // The shown name is everything after the last slash or backslash, so both separator styles
    // work.
    for (const char* p = chosen; *p; p++)
        if (*p == '/' || *p == '\\') name = p + 1;
    text_copy(model->file_name, sizeof model->file_name, model->file_selected ? name : "(none)");
    clear_identity(model);

    // Identification runs only after clear_identity, so a failed read cannot leave the previous
    // file's verdict.
    if (too_long) launcher_show_path_too_long(model);
    else if (model->file_selected) size_and_identify(model);
    // "--" marks an unknown size: nothing selected, a disc system that could not open the file, or
    // a size that could not be measured.
    if (!model->file_size_text[0]) text_copy(model->file_size_text, sizeof model->file_size_text, "--");

    // These refreshes follow identification because they read the new path and verdict.
    launcher_disc_match_selection(model);
    launcher_disc_info_refresh(model);
    // The MSU-1 patch is offered only when the file's CRC matches the expected one and it is not
    // already patched.
    model->msu1_patch_offer = model->msu1_feature && non_empty(model->msu1_patch_path) && model->file_selected &&
                              model->crc_match && !model->msu1_patched;
    // The host's verdict on the BIOS may depend on the game.
    if (model->bios_feature && model->bios_verify_game_fn) launcher_bios_check(model);
    // So may the battery save file.
    launcher_save_path_refresh(model);
}

}  // namespace

// The public entry always pairs SBI paths with the selected disc.
void launcher_select_file(launcher_model* model, const char* path) { select_file(model, path, true); }

void launcher_status_text(const launcher_model* model, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    buffer[0] = 0;
    if (!model) return;
    const char* noun = noun_of(model);
    const char* format = "%s not recognized";
    switch (model->identity) {
        case identity_verified: format = "%s verified"; break;
        case identity_not_verified: format = "%s not verified"; break;
        case identity_wrong_dump: format = "Wrong %s"; break;
        case identity_not_recognised: format = "%s not recognized"; break;
        case identity_archive: format = "Archive, not a %s"; break;
        case identity_unreadable: format = "%s unreadable"; break;
        // Identity none with a file selected, as on disc systems, reads "not recognized"; with
        // nothing selected it reads e.g. "No ROM loaded".
        default: format = model->file_selected ? "%s not recognized" : "No %s loaded"; break;
    }
    std::snprintf(buffer, size, format, noun);
}

// Returns the length of the text written, 0 when buffer or model is missing.
size_t launcher_identity_report(const launcher_model* model, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    if (!model) return 0;
    char required[640];
    launcher_required_rom_text(model, required, sizeof required);
    char status[64];
    launcher_status_text(model, status, sizeof status);
    text_appendf(buffer, size, "%s: %s\n", model->title ? model->title : "", status);
    text_appendf(buffer, size, "File: %s\n", model->file_selected ? model->file_path : "(none)");
    // Digest lines appear only after the file was hashed, which is marked by a non-empty SHA-256.
    if (model->file_sha256[0]) {
        text_appendf(buffer, size, "SHA-256: %s\n", model->file_sha256);
        text_appendf(buffer, size, "SHA-1: %s\n", model->file_sha1);
        text_appendf(buffer, size, "CRC32: %s\n", model->file_crc32);
    }
    if (model->identified_as[0]) text_appendf(buffer, size, "Identified as: %s\n", model->identified_as);
    if (required[0]) text_appendf(buffer, size, "Required: %s\n", required);
    if (model->identity_message[0]) text_appendf(buffer, size, "%s\n", model->identity_message);
    return std::strlen(buffer);
}
