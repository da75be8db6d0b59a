// A pass's shader source: "#include" lines replaced by the named file's
// text, "#pragma parameter" lines taken into the preset's parameter list.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/config/config_text.h"
#include "host/shaders/shader_preset.h"

namespace {

float token_float(char** cursor) {
    char* token = text_next_token(cursor);
    // A missing token gives 0; strtof reads the leading number and ignores the rest of the token.
    return token ? std::strtof(token, nullptr) : 0.0f;
}

void take_parameter(shader_preset* preset, char* rest) {
    char* cursor = rest;
    // Tokens are taken in order: name, description, initial value, minimum, maximum; missing
    // numbers read as 0.
    char* name = text_next_token(&cursor);
    if (!name) return;
    text_next_token(&cursor);  // the description is for menus we do not have
    float initial = token_float(&cursor);
    float minimum = token_float(&cursor);
    float maximum = token_float(&cursor);
    shader_parameter* parameter = nullptr;
    // A name seen before, in another pass or file, updates that entry, so all passes share one
    // value.
    for (shader_parameter& existing : preset->parameters)
        if (existing.name == name) parameter = &existing;
    if (!parameter) {
        preset->parameters.emplace_back();
        parameter = &preset->parameters.back();
        parameter->name = name;
    }
    if (!parameter->set_by_preset) parameter->value = initial;
    parameter->minimum = minimum;
    parameter->maximum = maximum;
}

// The files being read, outermost first, so that a file reached again
// through its own includes is refused instead of recursing for ever.
bool read_source(shader_preset* preset, const std::string& path, std::vector<std::string>* open_files,
                 std::string* out) {
    // The path is normalised so that "a/./b.inc" and "a/b.inc" count as one file in the cycle
    // check.
    std::string identity = std::filesystem::path(path).lexically_normal().string();
    for (const std::string& open : *open_files) {
        if (open == identity) {
            std::fprintf(stderr, "Shader include cycle in file '%s'\n", path.c_str());
            return false;
        }
    }
    // Counts the files now open along this chain of includes.
    if (open_files->size() > SHADER_MAX_INCLUDE_DEPTH) {
        std::fprintf(stderr, "Shader include depth exceeded in file '%s'\n", path.c_str());
        return false;
    }
    char* text = read_file_or_die(path.c_str(), nullptr);
    if (!text) {
        std::fprintf(stderr, "Unable to read file '%s'\n", path.c_str());
        return false;
    }
    open_files->push_back(identity);
    bool ok = true;
    char* line = text;
    // The first failed include stops reading, and the false result goes up through every level.
    while (ok && *line) {
        char* end = std::strchr(line, '\n');
        if (end) *end = 0;
        char* next = end ? end + 1 : line + std::strlen(line);
        if (const char* rest = text_prefix(line, "#include")) {
            std::string rest_text(rest);
            // A trailing carriage return from CRLF files is cut so that the name or numbers come
            // out clean.
            if (!rest_text.empty() && rest_text.back() == '\r') rest_text.pop_back();
            char* cursor = rest_text.data();
            if (char* name = text_next_token(&cursor))
                ok = read_source(preset, path_replace_filename(path.c_str(), name), open_files, out);
        } else if (const char* rest = text_prefix(line, "#pragma parameter")) {
            std::string rest_text(rest);
            if (!rest_text.empty() && rest_text.back() == '\r') rest_text.pop_back();
            take_parameter(preset, rest_text.data());
        } else {
            // Every other line is copied with a newline, so the output always ends in one.
            out->append(line);
            out->push_back('\n');
        }
        line = next;
    }
    // Removed on the way out, so the same file may be included again from a sibling without
    // counting as a cycle.
    open_files->pop_back();
    std::free(text);
    return ok;
}

}  // namespace

bool shader_source_read(shader_preset* preset, const char* path, std::string* text) {
    std::vector<std::string> open_files;
    text->clear();
    if (read_source(preset, path, &open_files, text)) return true;
    // Cleared on failure so that part-built text is never returned.
    text->clear();
    return false;
}
