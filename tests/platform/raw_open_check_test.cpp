// Every file the program opens goes through the regular-file door
// (platform/files), which never waits on a FIFO and refuses what is not a
// file; the signal-safe opener of the crash report is the other door. An open
// anywhere else needs its reason in a comment line beginning "Raw:" at most
// three lines above it. This check reads the program's sources (not the tests
// or the benchmarks, which never ship) and names each open without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// The text with every comment and string or character literal turned into
// blanks; line breaks stay, so line numbers still match.
std::string raw_open_code_only(const std::string& text) {
    std::string code = text;
    auto blank = [&](size_t from, size_t to) {
        for (size_t i = from; i < to && i < code.size(); ++i)
            if (code[i] != '\n') code[i] = ' ';
    };
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        size_t end = i + 1;
        if (c == '/' && next == '/') {
            end = text.find('\n', i);
            if (end == std::string::npos) end = text.size();
        } else if (c == '/' && next == '*') {
            end = text.find("*/", i + 2);
            end = end == std::string::npos ? text.size() : end + 2;
        } else if (c == 'R' && next == '"' && (i == 0 || !(std::isalnum((unsigned char)text[i - 1]) || text[i - 1] == '_'))) {
            const size_t open = text.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string closing = ")" + text.substr(i + 2, open - i - 2) + "\"";
            end = text.find(closing, open);
            end = end == std::string::npos ? text.size() : end + closing.size();
        } else if (c == '"' || c == '\'') {
            while (end < text.size() && text[end] != c && text[end] != '\n') end += text[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, text.size());
        } else {
            i = end;
            continue;
        }
        blank(i, end);
        i = end;
    }
    return code;
}

std::vector<std::string> raw_open_lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A whole line that is a comment whose text begins with "Raw:".
bool raw_open_reason_line(const std::string& line) {
    static const std::regex reason(R"(^\s*(//|/\*)\s*Raw:)");
    return std::regex_search(line, reason);
}

bool raw_open_word_char(char c) { return std::isalnum((unsigned char)c) || c == '_'; }

// The opening call or stream on a line of code, or "" when there is none.
// open( counts only as a free function, plain, global (::open) or std::
// (a member open belongs to a stream already named, another class's open
// is its own); fdopen, popen, dlopen, is_open and longer names are other
// words.
std::string raw_open_call_on(const std::string& code) {
    for (size_t start = 0; start < code.size();) {
        if (!raw_open_word_char(code[start])) {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < code.size() && raw_open_word_char(code[end])) ++end;
        const std::string word = code.substr(start, end - start);
        size_t after = end;
        while (after < code.size() && (code[after] == ' ' || code[after] == '\t')) ++after;
        if ((word == "fopen" || word == "freopen" || word == "open") && after < code.size() && code[after] == '(') {
            size_t before = start;
            while (before > 0 && (code[before - 1] == ' ' || code[before - 1] == '\t')) --before;
            const bool member = before > 0 && (code[before - 1] == '.' || (code[before - 1] == '>' && before > 1 &&
                                                                            code[before - 2] == '-'));
            if (before < 2 || code.compare(before - 2, 2, "::") != 0) {
                if (!member) return word;
            } else {
                size_t qualifier = before - 2;
                while (qualifier > 0 && raw_open_word_char(code[qualifier - 1])) --qualifier;
                const std::string name = code.substr(qualifier, before - 2 - qualifier);
                if (name.empty() || name == "std") return name + "::" + word;
            }
        }
        start = end;
    }
    if (code.find("fstream") == std::string::npos && code.find("FromFile") == std::string::npos) return "";
    static const std::regex stream(R"(\bstd::(ifstream|ofstream|fstream)\b|\bSDL_RWFromFile\b|\bSDL_IOFromFile\b)");
    std::smatch found;
    return std::regex_search(code, found, stream) ? found[0].str() : "";
}

// "name:line: call" for each open in the text without its reason.
std::vector<std::string> raw_opens_without_reason(const std::string& name, const std::string& text) {
    const std::vector<std::string> lines = raw_open_lines_of(text);
    const std::vector<std::string> code = raw_open_lines_of(raw_open_code_only(text));
    std::vector<std::string> found;
    for (size_t i = 0; i < code.size() && i < lines.size(); ++i) {
        const std::string call = raw_open_call_on(code[i]);
        if (call.empty()) continue;
        bool reasoned = false;
        for (size_t above = 1; above <= 3 && above <= i; ++above) reasoned |= raw_open_reason_line(lines[i - above]);
        if (!reasoned) found.push_back(name + ":" + std::to_string(i + 1) + ": " + call + " without a Raw: reason");
    }
    return found;
}

bool raw_open_door(const std::string& relative) {
    return relative.rfind("platform/files/", 0) == 0 || relative == "platform/crash/crash_files.cpp";
}

// Every open without its reason in the program's sources below root.
std::vector<std::string> raw_opens_below(const fs::path& root) {
    static const char* const extensions[] = {".cpp", ".h", ".c", ".cc", ".hpp", ".inc"};
    std::vector<std::string> found;
    for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry) {
        const std::string relative = fs::relative(entry->path(), root).generic_string();
        if (entry->is_directory()) {
            const std::string leaf = entry->path().filename().string();
            // Tests, benchmarks, hidden folders and build trees are no part of the program.
            if (relative == "tests" || relative == "bench" || leaf[0] == '.' ||
                fs::exists(entry->path() / "CMakeCache.txt"))
                entry.disable_recursion_pending();
            continue;
        }
        const std::string extension = entry->path().extension().string();
        if (!entry->is_regular_file() || std::find(std::begin(extensions), std::end(extensions), extension) ==
                                             std::end(extensions))
            continue;
        if (raw_open_door(relative)) continue;
        std::ifstream in(entry->path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const std::string& line : raw_opens_without_reason(relative, text)) found.push_back(line);
    }
    return found;
}

TEST(RawOpenCheck, EveryOpenOutsideTheDoorSaysWhy) {
    const fs::path root = fs::path(test_source_path("")).parent_path().parent_path();
    ASSERT_TRUE(fs::is_directory(root / "platform" / "files")) << root;
    for (const std::string& line : raw_opens_below(root)) ADD_FAILURE() << line;
}

TEST(RawOpenCheck, FindsEachOpeningCallAndOnlyThose) {
    struct planted {
        const char* line;
        const char* call;  // "" when the line opens nothing
    };
    const planted cases[] = {
        {"    FILE* f = fopen(path, \"rb\");", "fopen"},
        {"    FILE* f = std::fopen (path, \"rb\");", "std::fopen"},
        {"    std::freopen(path, \"w\", stderr);", "std::freopen"},
        {"    const int fd = open(path, O_RDONLY);", "open"},
        {"    const int fd = ::open(path, O_RDONLY);", "::open"},
        {"if(open(path, 0) < 0) return;", "open"},
        {"    std::ifstream in(path);", "std::ifstream"},
        {"    std::ofstream(path) << text;", "std::ofstream"},
        {"    std::fstream both;", "std::fstream"},
        {"    SDL_RWops* io = SDL_RWFromFile(path, \"rb\");", "SDL_RWFromFile"},
        {"    SDL_IOStream* io = SDL_IOFromFile(path, \"rb\");", "SDL_IOFromFile"},
        {"    FILE* p = popen(command, \"r\");", ""},
        {"    void* lib = dlopen(name, RTLD_NOW);", ""},
        {"    FILE* f = fdopen(fd, \"rb\");", ""},
        {"    if (in.is_open()) return;", ""},
        {"    stream.open(path);", ""},
        {"    stream->open(path);", ""},
        {"    FILE* f = platform_open_regular_file(path, limit);", ""},
        {"    SDL_OpenAudioDevice(id, &spec);", ""},
        {"    reopen(path);", ""},
        {"bool archive::open(const char* path) {", ""},
        {"    std::ofstream_like thing;", ""},
        {"#include <fstream>", ""},
        {"    log(\"cannot fopen(%s)\", path);", ""},
        {"    const char quote = '\"'; run(\"open(\");", ""},
        {"    const char* t = R\"x(fopen(\"a\"))x\";", ""},
        {"    x(); // then open(path) when asked", ""},
        {"    /* std::ifstream in(path); */ x();", ""},
    };
    for (const planted& c : cases) {
        SCOPED_TRACE(c.line);
        const std::vector<std::string> found = raw_opens_without_reason("a.cpp", std::string("int x;\n") + c.line + "\n");
        if (!c.call[0]) {
            EXPECT_TRUE(found.empty()) << found[0];
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], std::string("a.cpp:2: ") + c.call + " without a Raw: reason");
    }
}

TEST(RawOpenCheck, AReasonCountsOnlyAsACommentLineUpToThreeLinesAbove) {
    struct planted {
        const char* text;
        bool reasoned;
    };
    const planted cases[] = {
        {"// Raw: a developer's log.\nFILE* f = fopen(p, \"w\");\n", true},
        {"  /* Raw: the kernel's list. */\nint fd = open(p, 0);\n", true},
        {"// Raw: a developer's log,\n// named by a switch, written\n// as it runs.\nFILE* f = fopen(p, \"w\");\n", true},
        {"// Raw: too far.\n\n\n\nFILE* f = fopen(p, \"w\");\n", false},
        {"// Raw a reason without its colon.\nFILE* f = fopen(p, \"w\");\n", false},
        {"// raw: another case.\nFILE* f = fopen(p, \"w\");\n", false},
        {"go(); // Raw: after code, not a comment line.\nFILE* f = fopen(p, \"w\");\n", false},
        {"FILE* f = fopen(p, \"w\");  // Raw: on the same line.\n", false},
        {"FILE* f = fopen(p, \"w\");\n// Raw: below.\n", false},
    };
    for (const planted& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(raw_opens_without_reason("a.cpp", c.text).empty(), c.reasoned);
    }
}

TEST(RawOpenCheck, LinesAreCountedThroughCommentsAndLiterals) {
    const std::string text =
        "/* a comment\n"
        "   over lines that say fopen(x) */\n"
        "const char* t = \"open(\";\n"
        "FILE* f = fopen(p, \"r\");\n";
    const std::vector<std::string> found = raw_opens_without_reason("host/x.cpp", text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], "host/x.cpp:4: fopen without a Raw: reason");
}

// The walk: the doors, the tests, the benchmarks and build trees are left
// out; every other source file is read.
TEST(RawOpenCheck, TheWalkSkipsTheDoorsTestsAndBuildTrees) {
    const fs::path root = test_temp_dir("raw_open_check");
    const std::string opening = "int f(const char* p) { return open(p, 0); }\n";
    const char* const skipped[] = {"platform/files/door.cpp", "platform/crash/crash_files.cpp", "tests/t.cpp",
                                   "bench/b.cpp", "build-x/gen.cpp", ".cache/c.cpp", "host/notes.txt"};
    for (const char* file : skipped) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << opening;
    }
    std::ofstream(root / "build-x" / "CMakeCache.txt") << "";
    const char* const read[] = {"host/a.cpp", "platform/crash/other.cpp", "runtime/b.h", "src/gen/c.c"};
    for (const char* file : read) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << "// opens a file\n" << opening;
    }
    std::vector<std::string> found = raw_opens_below(root);
    std::sort(found.begin(), found.end());
    const std::vector<std::string> expected = {
        "host/a.cpp:2: open without a Raw: reason", "platform/crash/other.cpp:2: open without a Raw: reason",
        "runtime/b.h:2: open without a Raw: reason", "src/gen/c.c:2: open without a Raw: reason"};
    EXPECT_EQ(found, expected);
}

}  // namespace
