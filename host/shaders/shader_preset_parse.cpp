// The preset file: "shaders = N", per-pass keys, lookup textures and
// parameter values. No GL calls here.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/config/config_text.h"
#include "host/shaders/shader_preset.h"

namespace {

// A decimal count with nothing after it; -1 when it is not one.
int parse_pass_number(const char* text) {
    // An empty suffix is refused, so a bare "shader" key with no number never counts as a pass
    // key.
    if (!*text) return -1;
    long value = 0;
    for (const char* p = text; *p; p++) {
        // Leading zeros pass, so "shader007" names the same pass as "shader7".
        if (*p < '0' || *p > '9') return -1;
        value = value * 10 + (*p - '0');
        // The bound is checked after every digit, so a long run of digits is rejected before the
        // value could outgrow a long.
        if (value > SHADER_MAX_PASSES) return -1;
    }
    return (int)value;
}

bool parse_float(const char* text, float* value) {
    char* end = nullptr;
    errno = 0;
    float parsed = std::strtof(text, &end);
    // The text is refused when it has no number at all, has anything after the number (e.g.
    // "1.5x") or is out of range; *value is then left as it was, so a bad value keeps the earlier
    // setting.
    if (end == text || *end || errno == ERANGE) return false;
    *value = parsed;
    return true;
}

bool parse_int(const char* text, int32_t* value) {
    char* end = nullptr;
    errno = 0;
    long parsed = std::strtol(text, &end, 10);
    // The extra range check matters where long is wider than 32 bits.
    if (end == text || *end || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    *value = (int32_t)parsed;
    return true;
}

// Case is ignored. Any other word gives SHADER_SCALE_UNSET, and output_extent then applies its
// default rule.
uint8_t parse_scale_type(const char* word) {
    if (text_ieq(word, "source")) return SHADER_SCALE_SOURCE;
    if (text_ieq(word, "viewport")) return SHADER_SCALE_VIEWPORT;
    if (text_ieq(word, "absolute")) return SHADER_SCALE_ABSOLUTE;
    return SHADER_SCALE_UNSET;
}

void set_bool(const char* text, bool* field) {
    uint8_t value;
    // A value that is not a boolean leaves the field unchanged.
    if (text_parse_bool(text, &value)) *field = value != 0;
}

// The per-pass keys: a prefix, then a pass number below N with nothing
// after it. False when the key is none of them, so the caller goes on.
bool parse_pass_key(shader_preset* preset, const char* path, const char* key, const char* value) {
    // Order does not matter here: "scale" also matches "scale_x0", but its rest "_x0" is not a
    // number, so the loop goes on until the longer prefix fits.
    static const char* const prefixes[] = {
        "shader",        "filter_linear",   "scale_type_x",      "scale_type_y",     "scale_type",
        "scale_x",       "scale_y",         "scale",             "wrap_mode",        "mipmap_input",
        "frame_count_mod", "float_framebuffer", "srgb_framebuffer", "alias",
    };
    for (const char* prefix : prefixes) {
        const char* rest = text_prefix(key, prefix);
        if (!rest) continue;
        int number = parse_pass_number(rest);
        // Keys for pass numbers at or past the declared count fall through and, if nothing else
        // takes them, are reported as unknown.
        if (number < 0 || number >= preset->pass_count) continue;
        // passes[0] holds the source picture, so pass n of the file lives at index n + 1; e.g.
        // "shader0" fills passes[1].
        shader_pass& pass = preset->passes[(size_t)number + 1];
        if (!std::strcmp(prefix, "shader")) {
            // The value takes the place of the file name in the preset's own path.
            pass.shader_path = path_replace_filename(path, value);
        } else if (!std::strcmp(prefix, "filter_linear")) {
            uint8_t linear;
            if (text_parse_bool(value, &linear)) pass.filter = linear ? GL_LINEAR : GL_NEAREST;
        } else if (!std::strcmp(prefix, "scale_type")) {
            // Sets both axes; a later "scale_type_x0" line then changes only x, so line order
            // decides.
            pass.scale_type_x = pass.scale_type_y = parse_scale_type(value);
        } else if (!std::strcmp(prefix, "scale_type_x")) {
            pass.scale_type_x = parse_scale_type(value);
        } else if (!std::strcmp(prefix, "scale_type_y")) {
            pass.scale_type_y = parse_scale_type(value);
        } else if (!std::strcmp(prefix, "scale")) {
            float scale;
            // The value goes into a local first, so a bad number changes neither axis.
            if (parse_float(value, &scale)) pass.scale_x = pass.scale_y = scale;
        } else if (!std::strcmp(prefix, "scale_x")) {
            // A direct write is enough here because parse_float writes only on success.
            parse_float(value, &pass.scale_x);
        } else if (!std::strcmp(prefix, "scale_y")) {
            parse_float(value, &pass.scale_y);
        } else if (!std::strcmp(prefix, "wrap_mode")) {
            pass.wrap_mode = shader_wrap_mode(value);
        } else if (!std::strcmp(prefix, "mipmap_input")) {
            set_bool(value, &pass.mipmap_input);
        } else if (!std::strcmp(prefix, "frame_count_mod")) {
            parse_int(value, &pass.frame_count_mod);
        } else if (!std::strcmp(prefix, "float_framebuffer")) {
            set_bool(value, &pass.float_framebuffer);
        } else if (!std::strcmp(prefix, "srgb_framebuffer")) {
            set_bool(value, &pass.srgb_framebuffer);
        }
        // "alias" is accepted and has no use here.
        return true;
    }
    // No prefix was followed by an in-range pass number.
    return false;
}

void parse_textures(shader_preset* preset, char* list) {
    // Only the first "textures" line is used, so the LUT list that parse_named_key matches against
    // is fixed from then on.
    if (preset->textures_seen) return;
    preset->textures_seen = true;
    char* cursor = list;
    while (char* name = text_next_field(&cursor, ';')) {
        size_t n = std::strlen(name);
        while (n && (name[n - 1] == ' ' || name[n - 1] == '\t')) name[--n] = 0;
        // Trailing blanks are cut and empty fields, as in "a;;b", are skipped before the limit
        // check, so they never use up a slot.
        if (!*name) continue;
        // Names past SHADER_MAX_LUTS are dropped.
        if (preset->luts.size() >= SHADER_MAX_LUTS) break;
        shader_lut lut;
        lut.name = name;
        preset->luts.push_back(lut);
    }
}

shader_parameter* find_parameter(shader_preset* preset, const char* name) {
    for (shader_parameter& parameter : preset->parameters)
        if (parameter.name == name) return &parameter;
    return nullptr;
}

void parse_parameters(shader_preset* preset, char* list) {
    char* cursor = list;
    while (char* name = text_next_field(&cursor, ';')) {
        size_t n = std::strlen(name);
        while (n && (name[n - 1] == ' ' || name[n - 1] == '\t')) name[--n] = 0;
        // A name already in the list, from an earlier line or repeated in this one, is not added
        // twice.
        if (!*name || find_parameter(preset, name)) continue;
        shader_parameter parameter;
        parameter.name = name;
        preset->parameters.push_back(parameter);
    }
}

// Keys named after a lookup texture or a parameter.
bool parse_named_key(shader_preset* preset, const char* path, const char* key, const char* value) {
    for (shader_lut& lut : preset->luts) {
        // Any key that starts with a LUT's name is tried, so for a LUT "a" the key "ab" reaches
        // the else branch and goes on to the next LUT.
        const char* rest = text_prefix(key, lut.name.c_str());
        if (!rest) continue;
        // The bare name sets the image path, relative to the preset file's path as for pass
        // shaders.
        if (!*rest) {
            lut.path = path_replace_filename(path, value);
        } else if (!std::strcmp(rest, "_wrap_mode")) {
            lut.wrap_mode = shader_wrap_mode(value);
        } else if (!std::strcmp(rest, "_mipmap")) {
            set_bool(value, &lut.mipmap);
        } else if (!std::strcmp(rest, "_linear")) {
            uint8_t linear;
            if (text_parse_bool(value, &linear)) lut.filter = linear ? GL_LINEAR : GL_NEAREST;
        } else {
            continue;
        }
        return true;
    }
    if (shader_parameter* parameter = find_parameter(preset, key)) {
        if (parse_float(value, &parameter->value)) parameter->set_by_preset = true;
        // True even when the number does not parse, so a bad value is ignored without an "Unknown
        // key" message.
        return true;
    }
    return false;
}

// A value in double quotes ends at the next quote; the quotes go.
char* unquote(char* value) {
    // An unquoted value is returned as is. With no closing quote, the rest of the line is kept.
    if (*value != '"') return value;
    value++;
    if (char* close = std::strchr(value, '"')) *close = 0;
    return value;
}

}  // namespace

uint32_t shader_wrap_mode(const char* word) {
    if (text_ieq(word, "repeat")) return GL_REPEAT;
    if (text_ieq(word, "clamp_to_edge")) return GL_CLAMP_TO_EDGE;
    // Old GL's plain clamp is gone from the core profile; it samples as edge clamping.
    if (text_ieq(word, "clamp")) return GL_CLAMP_TO_EDGE;
    // Any other word, "clamp_to_border" included, gives border clamping.
    return GL_CLAMP_TO_BORDER;
}

bool shader_preset_parse(shader_preset* preset, const char* path) {
    char* text = read_file_or_die(path, nullptr);
    // An unreadable file means no preset, so the result is false.
    if (!text) return false;
    bool accepted = false;
    int line_number = 0;
    // A UTF-8 byte order mark at the start is skipped so that the first key compares cleanly.
    char* cursor = text + utf8_bom_length(text);
    while (char* line = text_next_line(&cursor)) {
        line_number++;
        if (!*line) continue;
        char* value = text_split_key_value(line);
        // A malformed line is reported and skipped, and parsing goes on.
        if (!value) {
            std::fprintf(stderr, "%s:%d: Expecting key=value\n", path, line_number);
            continue;
        }
        value = unquote(value);
        const char* key = line;
        // The first key=value line must be "shaders", because the pass records are created from
        // it; any other key stops the whole parse with false.
        if (!accepted) {
            if (std::strcmp(key, "shaders")) {
                std::fprintf(stderr, "%s:%d: Expecting 'shaders'\n", path, line_number);
                break;
            }
            int32_t count;
            // A bad count stops the parse without a message and returns false; e.g. "shaders = 0"
            // or "shaders = 2x".
            if (!parse_int(value, &count) || count < 1 || count > SHADER_MAX_PASSES) break;
            preset->pass_count = count;
            // One entry more than the count, since slot 0 is kept for the source picture.
            preset->passes.assign((size_t)count + 1, shader_pass());
            accepted = true;
            continue;
        }
        // Pass keys are tried first, so a LUT or parameter whose name looks like "scale0" is taken
        // as a pass key.
        if (parse_pass_key(preset, path, key, value)) continue;
        if (!std::strcmp(key, "textures")) {
            parse_textures(preset, value);
        } else if (!std::strcmp(key, "parameters")) {
            parse_parameters(preset, value);
        } else if (!parse_named_key(preset, path, key, value)) {
            std::fprintf(stderr, "%s:%d: Unknown key '%s'\n", path, line_number, key);
        }
    }
    std::free(text);
    // True once the "shaders" line was accepted, even if later lines were reported.
    return accepted;
}
