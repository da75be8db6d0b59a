#include "host/app/message_box_text.h"

#include <vector>

namespace {

// What one character may take in the box's font, and the box's frame and
// margins, in pixels; both on the generous side so the box fits.
constexpr int widest_character = 10;
constexpr int box_margins = 80;
constexpr int comfortable_columns = 72;
constexpr int fewest_columns = 20;

bool continues_character(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The line's characters, each a whole UTF-8 sequence.
std::vector<std::string> characters_of(const std::string& line) {
    std::vector<std::string> characters;
    for (size_t at = 0; at < line.size();) {
        size_t end = at + 1;
        while (end < line.size() && continues_character(static_cast<unsigned char>(line[end]))) end++;
        characters.push_back(line.substr(at, end - at));
        at = end;
    }
    return characters;
}

// One line of the message (no breaks of its own) into lines of at most
// columns characters.
void wrap_line(const std::string& line, size_t columns, std::string* out) {
    const std::vector<std::string> characters = characters_of(line);
    size_t start = 0;
    while (characters.size() - start > columns) {
        // The last blank that leaves a line of at most columns characters.
        size_t cut = start + columns;
        while (cut > start && characters[cut] != " ") cut--;
        const bool at_blank = cut > start;
        if (!at_blank) cut = start + columns;
        for (size_t i = start; i < cut; i++) *out += characters[i];
        *out += '\n';
        start = at_blank ? cut + 1 : cut;
    }
    for (size_t i = start; i < characters.size(); i++) *out += characters[i];
}

}  // namespace

int message_box_columns(int usable_width) {
    if (usable_width <= 0) return comfortable_columns;
    const int fit = (usable_width - box_margins) / widest_character;
    if (fit < fewest_columns) return fewest_columns;
    return fit < comfortable_columns ? fit : comfortable_columns;
}

std::string message_box_lines(const std::string& message, int columns) {
    const size_t width = columns > 0 ? size_t(columns) : 1;
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t end = message.find('\n', at);
        wrap_line(message.substr(at, end == std::string::npos ? std::string::npos : end - at), width, &out);
        if (end == std::string::npos) break;
        out += '\n';
        at = end + 1;
    }
    return out;
}
