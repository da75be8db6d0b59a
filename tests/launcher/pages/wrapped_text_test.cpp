// Wrapped texts break lines at spaces only: a file name is never split at
// its dots, a word wider than a line is cut between whole characters.
#include "launcher/imgui/wrapped_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/imgui_page_driver.h"

namespace {

// Splits at '\n' only, and std::getline drops just the empty piece after a final newline, so
// "one\n\ntwo\n" gives "one", "", "two", and an empty text gives no lines at all.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Unrounded, as the lines are fitted.
float width_of(const std::string& text) {
    // A wrap width of 0 measures the whole string as one line in the current font, which is why
    // each test runs an empty frame before it measures anything.
    return ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0.0f, text.c_str()).x;
}

// Words here are the runs between whitespace, so the result is the narrowest width at which every
// word of the text fits whole.
float widest_word(const std::string& text) {
    float widest = 0.0f;
    std::istringstream in(text);
    for (std::string word; in >> word;) widest = std::max(widest, width_of(word));
    return widest;
}

TEST(WrappedText, BreaksOnlyAtSpacesAndEveryLineFits) {
    imgui_page_driver driver;
    driver.frame([] {});
    const std::string texts[] = {
        "Cleared. The damaged save.srm is kept as save.srm.bad.",
        "Imported into save.srm. The damaged file it replaced is kept as save.srm.bad.",
        "Key bindings not saved: keybinds.ini could not be written (Read-only file system).",
        "Select your verified ROM (.sfc, .smc). Then press PLAY!",
    };
    for (const std::string& text : texts)
        for (float width = widest_word(text); width <= 700.0f; width += 7.0f) {
            SCOPED_TRACE(text + " at " + std::to_string(width));
            const std::string wrapped = text_wrap_at_spaces(text.c_str(), width);
            std::string joined;
            for (const std::string& line : lines_of(wrapped)) {
                ASSERT_FALSE(line.empty());
                EXPECT_NE(line.front(), ' ');
                EXPECT_NE(line.back(), ' ');
                // Every line is whole words of the text.
                EXPECT_NE((" " + text + " ").find(" " + line + " "), std::string::npos) << "[" << line << "]";
                EXPECT_LE(width_of(line), width) << line;
                // Joining the lines with one space must give the text back, which works because
                // these texts use single spaces; a dropped, repeated or reordered word fails the
                // check below.
                joined += (joined.empty() ? "" : " ") + line;
            }
            EXPECT_EQ(joined, text);
        }
}

TEST(WrappedText, AWordWiderThanALineIsCutBetweenCharacters) {
    imgui_page_driver driver;
    driver.frame([] {});
    // Multibyte characters across the cuts.
    const std::string word = "/home/\xC3\xA4\xC3\xB6\xC3\xBC/saves/Sp\xC3\xA4terer-Spielstand-\xC3\xA4\xC3\xB6\xC3\xBC.srm";
    for (const float width : {1.0f, 30.0f, 55.0f, 90.0f}) {
        SCOPED_TRACE(width);
        const std::vector<std::string> lines = lines_of(text_wrap_at_spaces(word.c_str(), width));
        ASSERT_GE(lines.size(), 2u);
        std::string joined;
        for (const std::string& line : lines) {
            ASSERT_FALSE(line.empty());
            // A first byte of the form 10xxxxxx is a UTF-8 continuation byte, so a line starting
            // with one would begin in the middle of a character.
            EXPECT_NE(static_cast<unsigned char>(line[0]) & 0xC0, 0x80) << "cut inside a character";
            // One character at least on a line, more only while they fit.
            if (width_of(line) > width) {
                EXPECT_LE(line.size(), 2u) << line;
            }
            joined += line;
        }
        EXPECT_EQ(joined, word);
        // At width 1 every line holds one character, and the line count stays below the byte count
        // only because some characters take more than one byte.
        EXPECT_LT(lines.size(), word.size()) << "as many characters on a line as fit";
    }
    // The words before it stay whole; the long word starts its own line.
    const std::vector<std::string> lines = lines_of(text_wrap_at_spaces(("Not imported: " + word).c_str(), 150.0f));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Not imported:");
    // rfind with position 0 can only match at the start, so this checks that the second line
    // begins with the long word.
    EXPECT_EQ(lines[1].rfind("/home/", 0), 0u) << lines[1];
}

TEST(WrappedText, LineBreaksInTheTextStayAndEmptyTextsDrawNothing) {
    imgui_page_driver driver;
    driver.frame([] {});
    // Existing newlines, the blank line and the final newline all come back unchanged when no line
    // needs wrapping.
    EXPECT_EQ(text_wrap_at_spaces("one\n\ntwo three\n", 10000.0f), "one\n\ntwo three\n");
    // Leading spaces of the text are kept, unlike the spaces at a wrap, which are dropped.
    EXPECT_EQ(text_wrap_at_spaces("  indented first line", 10000.0f), "  indented first line");
    EXPECT_EQ(text_wrap_at_spaces("", 100.0f), "");
    EXPECT_EQ(text_wrap_at_spaces(nullptr, 100.0f), "");
    const float line = ImGui::GetFontSize();
    EXPECT_FLOAT_EQ(text_wrapped_height("one two", 10000.0f), line);
    EXPECT_FLOAT_EQ(text_wrapped_height("one\ntwo", 10000.0f), 2.0f * line);
    // A width exactly equal to "save.srm.bad" still fits that word, so the two words take exactly
    // two lines and the file name is not split at its dots.
    EXPECT_FLOAT_EQ(text_wrapped_height("save.srm save.srm.bad", width_of("save.srm.bad")), 2.0f * line);
}

// Drawn in a window: wrapped at the wrap position in force, else at the
// window's edge, and never split inside a file name where the library's own
// wrap would.
TEST(WrappedText, DrawnAtTheWrapPositionInForce) {
    imgui_page_driver driver(400.0f, 300.0f);
    const std::string text = "Cleared. The damaged save.srm is kept as save.srm.bad.";
    driver.frame([] {});
    for (float wrap = widest_word(text); wrap <= 360.0f; wrap += 3.0f) {
        SCOPED_TRACE(wrap);
        driver.frame([&] {
            // The wrap position is counted from the cursor, so wrap is exactly the width left for
            // the text.
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
            text_wrapped_at_spaces(text.c_str());
            ImGui::PopTextWrapPos();
        });
        std::string joined;
        for (const auto& run : driver.runs) {
            EXPECT_LE(width_of(run.text), wrap) << run.text;
            EXPECT_NE((" " + text + " ").find(" " + run.text + " "), std::string::npos) << "[" << run.text << "]";
            joined += (joined.empty() ? "" : " ") + run.text;
        }
        EXPECT_EQ(joined, text);
    }
    // With no wrap position pushed, the text must wrap at the window's edge once the display is
    // 200 pixels wide; at least three runs show it really wrapped.
    ImGui::GetIO().DisplaySize = ImVec2(200.0f, 300.0f);
    driver.frame([&] { text_wrapped_at_spaces(text.c_str()); });
    EXPECT_GE(driver.runs.size(), 3u) << "at the window's edge: " << driver.texts;
    for (const auto& run : driver.runs) EXPECT_LE(run.pos.x + width_of(run.text), 200.0f) << run.text;
}

}  // namespace
