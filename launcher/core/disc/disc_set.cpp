/*
 * Disc-set queries and changes over the model's disc rows. Each disc's path is the user's override
 * in disc_paths when set, else the row's file, and labels are formatted into the model's per-disc
 * buffers. The active disc is clamped on read and kept in step with the selected file by
 * launcher_disc_match_selection. Sibling search takes the first disc whose file opens, rewrites
 * the disc number in its path for each missing disc, and stores any hit through
 * launcher_disc_attach_sbi, as a user's choice would be. launcher_disc_info_refresh fills the
 * disc_* verdict fields, which launcher_disc_ready then reads.
 */
#include "launcher/core/disc/disc_set.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/core/identity/game_identity.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "platform/files/regular_file.h"

namespace {

// Serial shown when the host gives no disc information.
constexpr const char* placeholder_serial = "UNKNOWN-00";
// Stops the build if the placeholder changes length: ten characters plus the terminator.
static_assert(sizeof("UNKNOWN-00") == 11);

// A null model, null rows or an index outside 0..disc_count-1 all fail; every per-disc accessor
// checks this first.
bool valid_index(const launcher_model* model, int i) {
    return model && model->disc_rows && i >= 0 && i < model->disc_count;
}

// Only disc_system == 1 counts, and a null profile reads as a cartridge system.
bool is_disc_system(const launcher_model* model) { return model->profile && model->profile->disc_system == 1; }

// ASCII only and independent of locale: 'A' + 32 is 'a', and every other byte comes back
// unchanged.
char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

}  // namespace

int launcher_disc_count(const launcher_model* model) { return model ? model->disc_count : 0; }

int launcher_disc_number(const launcher_model* model, int i) {
    if (!valid_index(model, i)) return 0;
    // A positive row number wins; otherwise the 1-based position is used, so row 2 with number 0
    // reports 3.
    int number = model->disc_rows[i].number;
    return number > 0 ? number : i + 1;
}

// The model is not const because a missing label is formatted into disc_labels[i]. The returned
// pointer is rewritten by the next call for the same index.
const char* launcher_disc_label(launcher_model* model, int i) {
    if (!valid_index(model, i)) return "";
    const char* label = model->disc_rows[i].label;
    if (label && *label) return label;
    std::snprintf(model->disc_labels[i], sizeof model->disc_labels[i], "Disc %d", launcher_disc_number(model, i));
    return model->disc_labels[i];
}

const char* launcher_disc_path(const launcher_model* model, int i) {
    if (!valid_index(model, i)) return "";
    // The chosen override wins over the row's file; neither set gives "".
    if (model->disc_paths[i][0]) return model->disc_paths[i];
    return model->disc_rows[i].file ? model->disc_rows[i].file : "";
}

bool launcher_disc_exists(const launcher_model* model, int i) {
    return valid_index(model, i) && platform_regular_file_opens(launcher_disc_path(model, i));
}

// Clamps without changing the model. No discs gives -1, a negative index gives 0, and with 3 discs
// an active index of 5 gives 2.
int launcher_active_disc(const launcher_model* model) {
    if (!model || model->disc_count <= 0 || !model->disc_rows) return -1;
    if (model->active_disc < 0) return 0;
    if (model->active_disc >= model->disc_count) return model->disc_count - 1;
    return model->active_disc;
}

// Reads only the row's file, never the override. The name runs from after the last '/' or '\\', so
// "C:\\g/Disc1.cue" gives "Disc1.cue".
const char* launcher_disc_file_name(const launcher_model* model, int i) {
    if (!valid_index(model, i) || !model->disc_rows[i].file) return "";
    const char* name = model->disc_rows[i].file;
    for (const char* p = name; *p; p++)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

int launcher_disc_located(const launcher_model* model) {
    int count = 0;
    for (int i = 0; i < launcher_disc_count(model); i++)
        if (launcher_disc_exists(model, i)) count++;
    return count;
}

void launcher_disc_switch(launcher_model* model, int i) {
    // Choosing the disc that is already active does nothing, so the selection is not reloaded.
    if (!valid_index(model, i) || i == model->active_disc) return;
    model->active_disc = i;
    char path[512];
    // Copied so that launcher_select_file gets its own buffer rather than a pointer into the model
    // it is handed.
    text_copy(path, sizeof path, launcher_disc_path(model, i));
    launcher_select_file(model, path);
}

// A path ending in .sbi is given to the host's sbi_fn together with the disc's current path, and
// the path it writes back becomes the disc's path. Any other path is stored directly.
void launcher_disc_attach_sbi(launcher_model* model, int i, const char* path) {
    if (!valid_index(model, i)) return;
    char chosen[512];
    text_copy(chosen, sizeof chosen, path);
    if (is_sbi_path(chosen)) {
        // Cleared so that a message left from an earlier attempt does not outlive this one.
        model->job_error[0] = 0;
        char disc_path[512];
        text_copy(disc_path, sizeof disc_path, launcher_disc_path(model, i));
        // Pairing needs both a disc path and the host callback; otherwise the message is set and
        // nothing is stored.
        if (!disc_path[0] || !model->sbi_fn) {
            text_copy(model->job_error, sizeof model->job_error,
                      "Select a supported disc first, then select its matching SBI file.");
            return;
        }
        char out[512] = {};
        // On failure the callback's own error text stays in job_error and the disc keeps its old
        // path.
        if (!model->sbi_fn(disc_path, chosen, out, sizeof out, model->job_error, sizeof model->job_error)) return;
        // Terminated in case the callback filled every byte of out.
        out[sizeof out - 1] = 0;
        text_copy(chosen, sizeof chosen, out);
    }
    text_copy(model->disc_paths[i], sizeof model->disc_paths[i], chosen);
    // Re-selects only when the disc is active, so the selection follows its new path.
    if (i == model->active_disc) {
        char selected[512];
        text_copy(selected, sizeof selected, launcher_disc_path(model, i));
        launcher_select_file(model, selected);
    }
}

// Returns how many missing discs were located. For example, a template "Game (Disc 1).cue"
// numbered 1 yields "Game (Disc 2).cue" for disc 2 if that file opens.
int launcher_disc_find_siblings(launcher_model* model) {
    int count = launcher_disc_count(model);
    // Fewer than two discs means there are no siblings. This also covers a null model, since its
    // count is 0.
    if (count < 2 || !model->disc_rows) return 0;
    int template_index = -1;
    for (int i = 0; i < count && template_index < 0; i++)
        if (launcher_disc_exists(model, i)) template_index = i;
    if (template_index < 0) return 0;
    char template_path[512];
    text_copy(template_path, sizeof template_path, launcher_disc_path(model, template_index));
    int template_number = launcher_disc_number(model, template_index);

    struct token_choice {
        const char* token;
        bool with_blank;
    };
    // Tried in this order: "disc" before "cd", and a blank before the number before none.
    static const token_choice tokens[] = {{"disc", true}, {"disc", false}, {"cd", true}, {"cd", false}};
    int found = 0;
    for (int j = 0; j < count; j++) {
        // The template itself and discs already found are skipped. A disc with the template's
        // number is also skipped, because substituting it would give back the template's own path.
        if (j == template_index || launcher_disc_exists(model, j)) continue;
        int number = launcher_disc_number(model, j);
        if (number == template_number) continue;
        for (const token_choice& choice : tokens) {
            if (launcher_disc_exists(model, j)) break;
            char candidate[512];
            if (disc_name_substitute(template_path, choice.token, choice.with_blank, template_number, number,
                                     candidate, sizeof candidate) == 0)
                continue;
            if (!candidate[0] || !platform_regular_file_opens(candidate)) continue;
            // Stored as if the user had chosen it, which also re-selects the file when this disc
            // is active.
            launcher_disc_attach_sbi(model, j, candidate);
            found++;
            break;
        }
    }
    return found;
}

// Clamps the active disc into range, then points it at the disc whose path equals the selected
// file or whose lowercased stem matches. For example, a selected "Game (Disc 2).bin" matches a row
// "Game (Disc 2).CUE".
void launcher_disc_match_selection(launcher_model* model) {
    if (!model) return;
    if (model->disc_count <= 0 || !model->disc_rows) {
        model->active_disc = -1;
        return;
    }
    if (model->active_disc < 0 || model->active_disc >= model->disc_count) model->active_disc = 0;
    if (model->file_selected) {
        char selected_stem[128];
        path_stem_lower(model->file_path, selected_stem, sizeof selected_stem);
        int match = -1;
        for (int i = 0; i < model->disc_count && match < 0; i++) {
            const char* path = launcher_disc_path(model, i);
            char stem[128];
            path_stem_lower(path, stem, sizeof stem);
            // path[0] stops an empty disc path from matching an empty file_path exactly.
            if ((path[0] && std::strcmp(path, model->file_path) == 0) || std::strcmp(stem, selected_stem) == 0)
                match = i;
        }
        if (match >= 0)
            model->active_disc = match;
        else
            text_copy(model->disc_paths[model->active_disc], sizeof model->disc_paths[0], model->file_path);
    }
    // Written back even when no file is selected, so the settings always carry the active disc's
    // number.
    model->settings.disc_number = launcher_disc_number(model, model->active_disc);
}

// Every field is cleared first so that no stale verdict survives. The host's answer for the
// selected file comes first, then the profile's callback, then a placeholder.
void launcher_disc_info_refresh(launcher_model* model) {
    if (!model || !is_disc_system(model)) return;
    model->disc_serial[0] = 0;
    model->disc_region[0] = 0;
    model->disc_header_ok = 0;
    model->disc_status = 0;
    model->disc_tracks = 0;
    model->disc_toc_ok = 0;
    model->disc_toc_id[0] = 0;
    model->disc_toc_note[0] = 0;
    model->disc_sbi_status = 0;

    if (model->disc_info_fn && model->file_selected) {
        disc_info info{};
        if (model->disc_info_fn(model->file_path, &info)) {
            // A stop asks the launcher to quit. disc_info_stop also keeps launcher_disc_ready
            // false from then on.
            if (info.stop) {
                model->disc_info_stop = 1;
                model->action = model_action_quit;
            }
            // Terminated before copying, in case the host filled any array completely.
            info.serial[sizeof info.serial - 1] = 0;
            info.region[sizeof info.region - 1] = 0;
            info.toc_id[sizeof info.toc_id - 1] = 0;
            info.toc_note[sizeof info.toc_note - 1] = 0;
            text_copy(model->disc_serial, sizeof model->disc_serial, info.serial);
            text_copy(model->disc_region, sizeof model->disc_region, info.region);
            model->disc_header_ok = info.header_ok ? 1 : 0;
            model->disc_status = info.status;
            model->disc_sbi_status = info.sbi_status;
            model->disc_tracks = info.tracks;
            model->disc_toc_ok = info.toc_ok;
            text_copy(model->disc_toc_id, sizeof model->disc_toc_id, info.toc_id);
            text_copy(model->disc_toc_note, sizeof model->disc_toc_note, info.toc_note);
            return;
        }
    }
    if (model->profile->disc_info_fn) {
        disc_info info{};
        // A success here ends the refresh. The local info is not read back, and no placeholder is
        // written.
        if (model->profile->disc_info_fn(model, &info)) return;
    }
    // With nothing selected, every field stays cleared.
    if (!model->file_selected) return;
    text_copy(model->disc_serial, sizeof model->disc_serial, placeholder_serial);
    // Uses the model's region label when it is non-empty, else "NTSC-U".
    const char* region = (model->region_label && model->region_label[0]) ? model->region_label : "NTSC-U";
    text_copy(model->disc_region, sizeof model->disc_region, region);
    // The placeholder counts as a good header with status 1, so launcher_disc_ready lets the
    // selection through.
    model->disc_header_ok = 1;
    model->disc_status = 1;
}

// A stop or a busy job blocks both kinds of system. Cartridge systems are otherwise always ready,
// while disc systems need a selected non-empty path with status 1.
bool launcher_disc_ready(const launcher_model* model) {
    if (!model || model->disc_info_stop || model->job_busy) return false;
    if (!is_disc_system(model)) return true;
    return model->file_selected && model->file_path[0] && model->disc_status == 1;
}

bool is_sbi_path(const char* path) {
    if (!path) return false;
    size_t length = std::strlen(path);
    // length > 3 guarantees four bytes before the end; "x.SBI" is true and ".sbi" alone is true
    // too.
    return length > 3 && text_equal_ignore_case(path + length - 4, ".sbi");
}

// Keeps the last path component up to its last dot, unless that dot is the first character. The
// result is lowercased and cut to size-1 bytes, and its length is returned. For example,
// "C:\\G\\Disc 1.CUE" gives "disc 1" and 6.
size_t path_stem_lower(const char* path, char* out, size_t size) {
    if (!out || size == 0) return 0;
    out[0] = 0;
    if (!path) return 0;
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\') name = p + 1;
    const char* dot = std::strrchr(name, '.');
    size_t length = (dot && dot != name) ? size_t(dot - name) : std::strlen(name);
    if (length > size - 1) length = size - 1;
    for (size_t i = 0; i < length; i++) out[i] = lower_ascii(name[i]);
    out[length] = 0;
    return length;
}

int disc_name_substitute(const char* source, const char* token, bool with_blank, int from, int to, char* out,
                         size_t size) {
    // Missing input or a zero-sized output gives 0 with out untouched.
    if (!source || !token || !out || size == 0) return 0;
    std::string pattern_digits = std::to_string(from);
    std::string replacement = std::to_string(to);
    size_t token_length = std::strlen(token);
    std::string result;
    int count = 0;
    for (size_t pos = 0; source[pos];) {
        size_t at = pos;
        bool match = true;
        for (size_t k = 0; k < token_length && match; k++, at++)
            match = source[at] && lower_ascii(source[at]) == lower_ascii(token[k]);
        if (match && with_blank) match = source[at++] == ' ';
        for (size_t k = 0; k < pattern_digits.size() && match; k++, at++) match = source[at] == pattern_digits[k];
        // The number must not continue: with from 1, "Disc 12" is left as it is.
        if (match) match = !(source[at] >= '0' && source[at] <= '9');
        if (match) {
            size_t kept = token_length + (with_blank ? 1 : 0);
            // Keeps the source's own spelling, so "DISC 1" with to 2 becomes "DISC 2", and 1 is
            // returned.
            result.append(source + pos, kept);
            result += replacement;
            // Scanning resumes after the old digits, so replaced text is not examined again.
            pos = at;
            count++;
        } else {
            result += source[pos++];
        }
    }
    // out is written only when at least one replacement was made and the whole result fits with
    // its terminator.
    if (count == 0 || result.size() + 1 > size) return 0;
    std::memcpy(out, result.c_str(), result.size() + 1);
    return count;
}
