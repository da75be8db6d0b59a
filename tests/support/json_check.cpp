/*
 * Parses JSON text by recursive descent into a tree of json_value, stopping at the first rule
 * broken. A reader walks the text with one offset: value looks at the first non-blank character
 * and hands off to object, array, string, number or a literal, and object and array call value
 * back for each member, with nesting capped at 256. fail records only the first message, with the
 * offset it happened at, so callers passing a failure up cannot overwrite it. json_parse parses
 * into a local tree, then allows only white space after it, and touches *out only on success.
 */
#include "tests/support/json_check.h"

#include <cstdint>

namespace {

struct reader {
    // Held by reference, so the text must outlive the reader.
    const std::string& s;
    size_t at = 0;
    std::string error;
    int depth = 0;

    bool fail(const std::string& why) {
        // Only the first failure is kept; the outer calls that return false after it leave the
        // message alone.
        if (error.empty()) error = "offset " + std::to_string(at) + ": " + why;
        return false;
    }
    bool done() const { return at >= s.size(); }
    // At the end it gives '\0', which matches none of the characters callers test for, so they
    // fail on their own.
    char peek() const { return done() ? '\0' : s[at]; }
    void blanks() {
        while (!done() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r')) at++;
    }
    bool literal(const char* word) {
        const std::string w(word);
        // A shorter rest of text compares unequal, so "tru" at the end is refused.
        if (s.compare(at, w.size(), w) != 0) return fail("unknown literal");
        at += w.size();
        return true;
    }

    bool hex4(uint32_t* value) {
        *value = 0;
        // On a bad or missing digit, at still points at that digit, so the error offset names it;
        // "00e9" yields 0xE9.
        for (int i = 0; i < 4; i++, at++) {
            if (done()) return fail("short \\u escape");
            const char c = s[at];
            uint32_t digit;
            if (c >= '0' && c <= '9') digit = uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f') digit = uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') digit = uint32_t(c - 'A' + 10);
            else return fail("bad hex digit in \\u escape");
            *value = *value * 16 + digit;
        }
        return true;
    }

    // Callers pass code points up to 0x10FFFF, so four bytes are the most written.
    static void put_utf8(std::string* out, uint32_t cp) {
        if (cp < 0x80) {
            *out += char(cp);
        } else if (cp < 0x800) {
            *out += char(0xC0 | (cp >> 6));
            *out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *out += char(0xE0 | (cp >> 12));
            *out += char(0x80 | ((cp >> 6) & 0x3F));
            *out += char(0x80 | (cp & 0x3F));
        } else {
            *out += char(0xF0 | (cp >> 18));
            *out += char(0x80 | ((cp >> 12) & 0x3F));
            *out += char(0x80 | ((cp >> 6) & 0x3F));
            *out += char(0x80 | (cp & 0x3F));
        }
    }

    // One UTF-8 sequence starting at a byte of 0x80 or more.
    bool utf8(std::string* out) {
        const unsigned char lead = static_cast<unsigned char>(s[at]);
        int extra;
        uint32_t cp, minimum;
        // Leads C0 and C1 (always overlong) and F5 and above (past 0x10FFFF) fall to the refusal.
        if (lead >= 0xC2 && lead <= 0xDF) extra = 1, cp = lead & 0x1F, minimum = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF) extra = 2, cp = lead & 0x0F, minimum = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4) extra = 3, cp = lead & 0x07, minimum = 0x10000;
        else return fail("invalid UTF-8 lead byte");
        const size_t start = at++;
        for (int i = 0; i < extra; i++, at++) {
            if (done() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80) return fail("truncated UTF-8");
            cp = (cp << 6) | (static_cast<unsigned char>(s[at]) & 0x3F);
        }
        // minimum rejects overlong forms, e.g. E0 80 80 decodes to 0, below 0x800; E2 82 AC
        // decodes to 0x20AC and passes.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return fail("invalid UTF-8 sequence");
        // The checked bytes are copied as written, not encoded again.
        out->append(s, start, at - start);
        return true;
    }

    bool string(std::string* out) {
        // Appends to *out; callers pass an empty string.
        at++;  // the opening quote
        for (;;) {
            if (done()) return fail("unterminated string");
            const unsigned char c = static_cast<unsigned char>(s[at]);
            if (c == '"') {
                at++;
                return true;
            }
            // Bytes below 0x20 must be escaped inside strings.
            if (c < 0x20) return fail("raw control byte in string");
            if (c >= 0x80) {
                if (!utf8(out)) return false;
                continue;
            }
            if (c != '\\') {
                *out += char(c);
                at++;
                continue;
            }
            at++;
            if (done()) return fail("unterminated escape");
            const char e = s[at++];
            switch (e) {
                case '"': *out += '"'; break;
                case '\\': *out += '\\'; break;
                case '/': *out += '/'; break;
                case 'b': *out += '\b'; break;
                case 'f': *out += '\f'; break;
                case 'n': *out += '\n'; break;
                case 'r': *out += '\r'; break;
                case 't': *out += '\t'; break;
                case 'u': {
                    uint32_t cp;
                    if (!hex4(&cp)) return false;
                    // A low surrogate may only follow a high one.
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone low surrogate");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (s.compare(at, 2, "\\u") != 0) return fail("lone high surrogate");
                        at += 2;
                        uint32_t low;
                        if (!hex4(&low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return fail("bad low surrogate");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    put_utf8(out, cp);
                    break;
                }
                // Steps back so the error offset points at the escape letter.
                default: at--; return fail("unknown escape");
            }
        }
    }

    bool digits() {
        // At least one digit is required, so a lone "-", or "1." with nothing after the dot, is
        // refused.
        if (done() || s[at] < '0' || s[at] > '9') return fail("digit expected");
        while (!done() && s[at] >= '0' && s[at] <= '9') at++;
        return true;
    }

    bool number(std::string* out) {
        const size_t start = at;
        if (peek() == '-') at++;
        if (peek() == '0') {
            at++;
            // A zero may stand alone or start a fraction, but "01" is refused.
            if (peek() >= '0' && peek() <= '9') return fail("leading zero");
        } else if (!digits()) {
            return false;
        }
        if (peek() == '.') {
            at++;
            if (!digits()) return false;
        }
        if (peek() == 'e' || peek() == 'E') {
            at++;
            if (peek() == '+' || peek() == '-') at++;
            if (!digits()) return false;
        }
        *out = s.substr(start, at - start);
        return true;
    }

    bool value(json_value* v) {
        // The depth counts only the value calls currently open, since it is lowered again whether
        // the value parsed or not.
        if (++depth > 256) return fail("nesting too deep");
        blanks();
        bool ok;
        const char c = peek();
        if (c == '{') ok = object(v);
        else if (c == '[') ok = array(v);
        else if (c == '"') v->type = json_value::kind::string, ok = string(&v->text);
        else if (c == 't') v->type = json_value::kind::boolean, v->flag = true, ok = literal("true");
        else if (c == 'f') v->type = json_value::kind::boolean, ok = literal("false");
        else if (c == 'n') v->type = json_value::kind::null, ok = literal("null");
        else if (c == '-' || (c >= '0' && c <= '9')) v->type = json_value::kind::number, ok = number(&v->number_text);
        else ok = fail(done() ? "value expected, end of text" : "value expected");
        depth--;
        return ok;
    }

    bool array(json_value* v) {
        v->type = json_value::kind::array;
        at++;
        blanks();
        if (peek() == ']') {
            at++;
            return true;
        }
        for (;;) {
            // Each item is parsed in place at the back; after a comma a value must follow, so
            // "[1,]" fails with "value expected".
            v->items.emplace_back();
            if (!value(&v->items.back())) return false;
            blanks();
            if (peek() == ',') {
                at++;
                continue;
            }
            if (peek() == ']') {
                at++;
                return true;
            }
            return fail("',' or ']' expected");
        }
    }

    bool object(json_value* v) {
        v->type = json_value::kind::object;
        at++;
        blanks();
        if (peek() == '}') {
            at++;
            return true;
        }
        for (;;) {
            blanks();
            if (peek() != '"') return fail("key expected");
            std::string key;
            if (!string(&key)) return false;
            // A linear search of the names already read, so each repeated key is caught in file
            // order.
            if (v->find(key) != nullptr) return fail("repeated key '" + key + "'");
            blanks();
            if (peek() != ':') return fail("':' expected");
            at++;
            // Name and value are appended together, keeping both vectors the same length so find's
            // index matches.
            v->member_names.push_back(key);
            v->member_values.emplace_back();
            if (!value(&v->member_values.back())) return false;
            blanks();
            if (peek() == ',') {
                at++;
                continue;
            }
            if (peek() == '}') {
                at++;
                return true;
            }
            return fail("',' or '}' expected");
        }
    }
};

}  // namespace

// Returns the first match; the pointer lives only as long as member_values is not changed.
const json_value* json_value::find(const std::string& key) const {
    for (size_t i = 0; i < member_names.size(); i++)
        if (member_names[i] == key) return &member_values[i];
    return nullptr;
}

std::vector<std::string> json_value::keys() const {
    return member_names;
}

bool json_parse(const std::string& text, json_value* out, std::string* error) {
    reader r{text, 0, {}, 0};
    json_value parsed;
    // Parsing goes into a local value so that *out keeps its old contents when the text is
    // refused.
    bool ok = r.value(&parsed);
    if (ok) {
        r.blanks();
        if (!r.done()) ok = r.fail("text after the value");
    }
    if (!ok) {
        // error may be null when the caller wants only the result.
        if (error != nullptr) *error = r.error;
        return false;
    }
    *out = std::move(parsed);
    return true;
}
