/*
 * Keeps the ignore and block list in one file-scope table of up to moderation_capacity rows, read
 * from moderation.ini and rewritten whole after each change. moderation_load must run first,
 * because it sets the path and the loaded flag that moderation_save checks; until then every save
 * returns -1, though edits still change the table. moderation_set edits a row and then saves,
 * while the lookups and the blocked-id list read the table directly. Ids pass id_storable both
 * when loaded and when set, so each stored id writes out and reads back as itself.
 */
#include "launcher/netplay/files/moderation.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/config/config_text.h"
#include "launcher/netplay/provider/netplay_text.h"
#include "platform/files/file_replace.h"
#include "platform/files/regular_file.h"

namespace {

// The first count entries of rows are live. loaded and path_ok are set by moderation_load, and
// save_error holds the reason for the last failed save; a good save empties it.
struct moderation_table {
    moderation_entry rows[moderation_capacity];
    int count;
    bool loaded;
    bool path_ok;
    char path[1024];
    char save_error[256];
};

moderation_table table;

constexpr const char* header =
    "# Players you have chosen not to hear from, or not to meet.\n#\n# The key on the left is an opaque account id "
    "from the lobby server.\n# The name on the right is only a LABEL, so this file is readable --\n# it is never "
    "matched on, and it is whatever the player was last\n# called. Renaming does not escape this list, and nobody "
    "inherits an\n# entry by taking a name.\n#\n#   [ignored]  their chat is hidden\n#   [blocked]  hidden "
    "everywhere, and the matchmaker is asked not to\n#              pair you\n#\n# Written by the launcher; safe to "
    "edit by hand while it is closed.\n";

int find_index(const char* id) {
    // A null or empty id never matches, so such an id can never be found, changed or removed.
    if (!id || !id[0]) return -1;
    for (int i = 0; i < table.count; ++i)
        if (std::strcmp(table.rows[i].account_id, id) == 0) return i;
    return -1;
}

bool id_storable(const char* id) {
    const size_t n = std::strlen(id);
    // The 39-byte limit leaves room for the terminator of account_id[40]. A leading '[', '#' or
    // ';' would read back as a section header or a comment line.
    if (n == 0 || n > 39 || id[0] == '[' || id[0] == '#' || id[0] == ';') return false;
    // Outer blanks would be trimmed away on load, so the id would no longer match itself.
    if (id[0] == ' ' || id[0] == '\t' || id[n - 1] == ' ' || id[n - 1] == '\t') return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(id); *p; ++p)
        if (*p < 0x20 || *p == 0x7F || *p == ';' || *p == '=') return false;
    return true;
}

// The label as it is saved and read back: printable text without control or
// private-use code points, without outer blanks.
void store_name(moderation_entry& e, const char* name) {
    char clean[sizeof e.display_name];
    netplay_clean_remote(clean, sizeof clean, name);
    // The label is trimmed after cleaning, which matches what add_loaded trims when it reads the
    // label back.
    netplay_copy(e.display_name, sizeof e.display_name, moderation_trim(clean));
}

// A line of a hand-edited file. An id the launcher could not have stored is
// skipped: one holding ";" would split in the blocked list and block other
// players. An id listed twice keeps one row, the stronger kind, so that an
// edit never lets a blocked player through by listing them again.
void add_loaded(const char* line, int kind) {
    char copy[1024];
    netplay_copy(copy, sizeof copy, line);
    // The first '=' splits the id from the label, so a label may itself hold '='. A line without
    // '=' gives an id with an empty label.
    char* equals = std::strchr(copy, '=');
    const char* name = "";
    if (equals) {
        *equals = 0;
        name = moderation_trim(equals + 1);
    }
    const char* id = moderation_trim(copy);
    if (!id_storable(id)) return;
    const int listed = find_index(id);
    // On a duplicate, the first row's label is kept and only its kind can rise: an id under
    // [ignored] and again under [blocked] ends up with kind 2.
    if (listed >= 0) {
        if (kind > table.rows[listed].kind) table.rows[listed].kind = kind;
        return;
    }
    // moderation_load checks count against capacity before reading each line, so this index stays
    // in range.
    moderation_entry& e = table.rows[table.count++];
    e = moderation_entry{};
    netplay_copy(e.account_id, sizeof e.account_id, id);
    store_name(e, name);
    e.kind = kind;
}

void write_section(std::string& out, int kind, const char* section) {
    bool any = false;
    for (int i = 0; i < table.count; ++i) {
        const moderation_entry& e = table.rows[i];
        if (e.kind != kind) continue;
        // A section header is written only when the kind has at least one row, so empty sections
        // drop out of the file.
        if (!any) out += std::string("\n[") + section + "]\n";
        any = true;
        out += e.account_id;
        out += " = ";
        out += ini_clean(e.display_name, ini_part::value);
        out += "\n";
    }
}

}  // namespace

char* moderation_trim(char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r' || text[n - 1] == '\n')) --n;
    text[n] = 0;
    return text;
}

void moderation_load(const char* dir) {
    table.count = 0;
    table.loaded = true;
    table.save_error[0] = 0;
    const char* folder = dir && dir[0] ? dir : ".";
    const int n = std::snprintf(table.path, sizeof table.path, "%s/moderation.ini", folder);
    table.path_ok = n > 0 && size_t(n) < sizeof table.path;
    if (!table.path_ok) return;  // a cut path would name another file
    FILE* file = platform_open_regular_file(table.path, platform_text_file_limit);
    if (!file) return;
    char buffer[1024];
    // kind stays 0 before the first section and under any unknown one, so those lines are skipped.
    int kind = 0;
    for (bool first_line = true;; first_line = false) {
        buffer[sizeof buffer - 1] = 1;  // fgets ends a full buffer here (a NUL inside a line hides its end)
        // Once the table is full, the remaining lines of the file are not read.
        if (table.count >= moderation_capacity || !std::fgets(buffer, sizeof buffer, file)) break;
        // The rest of an overlong line is part of it, not a line of its own.
        if (buffer[sizeof buffer - 1] == 0 && buffer[sizeof buffer - 2] != '\n')
            for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {
            }
        // An editor may have put byte-order marks before the first section.
        const char* line = moderation_trim(buffer + (first_line ? utf8_bom_length(buffer) : 0));
        if (!line[0] || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            // Headers must match exactly after the outer blanks are trimmed; "[Blocked]" or "[
            // blocked ]" count as unknown sections.
            kind = std::strcmp(line, "[ignored]") == 0 ? 1 : std::strcmp(line, "[blocked]") == 0 ? 2 : 0;
            continue;
        }
        if (kind) add_loaded(line, kind);
    }
    std::fclose(file);
}

int moderation_save() {
    // Before any load this returns -1 and leaves save_error untouched.
    if (!table.loaded) return -1;
    if (!table.path_ok) {
        netplay_copy(table.save_error, sizeof table.save_error, "the path is too long");
        return -1;
    }
    // The file is rebuilt from the header and the table alone, ignored rows first; hand-written
    // comments or other sections do not survive a save.
    std::string out = header;
    write_section(out, 1, "ignored");
    write_section(out, 2, "blocked");
    std::string error;
    if (platform_replace_file(table.path, out.data(), out.size(), false, &error) != 1) {
        netplay_copy(table.save_error, sizeof table.save_error, error.empty() ? "write failed" : error.c_str());
        return -1;
    }
    table.save_error[0] = 0;
    return 0;
}

int moderation_set(const char* account_id, const char* name, int kind) {
    if (!account_id || !account_id[0]) return 0;
    int i = find_index(account_id);
    // For an existing row the kind is replaced, but the label changes only when a non-empty name
    // is given. Blocking an ignored player by id alone keeps their old label.
    if (kind == 1 || kind == 2) {
        if (i < 0) {
            // Only new ids are checked here, because any row already in the table passed
            // id_storable when it was added.
            if (!id_storable(account_id)) {
                std::fprintf(stderr, "[launcher] moderation: refused an account id that cannot be stored\n");
                return 0;
            }
            if (table.count >= moderation_capacity) return 0;
            i = table.count++;
            table.rows[i] = moderation_entry{};
            netplay_copy(table.rows[i].account_id, sizeof table.rows[i].account_id, account_id);
        }
        if (name && name[0]) store_name(table.rows[i], name);
        table.rows[i].kind = kind;
    } else if (kind == 0) {
        if (i < 0) return 0;
        // The last row moves into the gap, so the order of rows is not kept. count is at least 1
        // here because i was found.
        table.rows[i] = table.rows[table.count - 1];
        --table.count;
    } else {
        return 0;
    }
    // When the save fails, the change still holds in memory for this run.
    return moderation_save();
}

const moderation_entry* moderation_find(const char* account_id) {
    const int i = find_index(account_id);
    return i < 0 ? nullptr : &table.rows[i];
}

int moderation_kind(const char* account_id) {
    const moderation_entry* e = moderation_find(account_id);
    return e ? e->kind : 0;
}

bool moderation_is_listed(const char* account_id) {
    const int kind = moderation_kind(account_id);
    return kind == 1 || kind == 2;
}

bool moderation_is_blocked(const char* account_id) { return moderation_kind(account_id) == 2; }

int moderation_count() { return table.count; }

int moderation_entry_at(int index, char* id, size_t id_size, char* name, size_t name_size, int32_t* kind) {
    // Returns 0 and leaves the outputs untouched when the index is out of range; otherwise it
    // copies the row and returns 1.
    if (index < 0 || index >= table.count) return 0;
    const moderation_entry& e = table.rows[index];
    netplay_copy(id, id_size, e.account_id);
    netplay_copy(name, name_size, e.display_name);
    if (kind) *kind = e.kind;
    return 1;
}

size_t moderation_blocked_list(char* buffer, size_t size) {
    if (buffer && size) buffer[0] = 0;
    size_t needed = 0, written = 0;
    bool stopped = false;
    for (int i = 0; i < table.count; ++i) {
        const moderation_entry& e = table.rows[i];
        if (e.kind != 2) continue;
        // The separator is counted only after the first blocked id, both in needed and in the
        // bytes written.
        const size_t sep = needed ? 1 : 0;
        const size_t len = std::strlen(e.account_id);
        needed += sep + len;
        // After the first id that does not fit, stopped skips every later one, so the buffer holds
        // only a prefix of whole ids while needed keeps counting. For blocked "ab" and "cd" with
        // size 4: "ab" is written, "cd" would need 6 bytes, and 5 is returned.
        if (stopped || !buffer || written + sep + len + 1 > size) {
            stopped = true;
            continue;
        }
        if (sep) buffer[written++] = ';';
        std::memcpy(buffer + written, e.account_id, len);
        written += len;
        buffer[written] = 0;
    }
    return needed;
}

const char* moderation_save_error() { return table.save_error; }

void moderation_failure_text(char* out, size_t size) {
    // The status line names the path; the reason itself is in moderation_save_error.
    netplay_format(out, size, "Could not save the moderation list (%s); it applies until the launcher closes.",
                   table.path);
}
