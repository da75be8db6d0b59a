// Every file the program opens goes through the regular-file door
// (platform/files), which never waits on a FIFO and refuses what is not a
// file; the signal-safe opener of the crash report is the other door. An open
// anywhere else (the C library's and the system's openers, file streams, a
// copy by path, a library's call by path) needs its reason in a comment line
// beginning "Raw:" at most three lines above it. This check reads the
// program's sources (not the tests or the benchmarks, which never ship) and
// names each open without one.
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

bool raw_open_word_char(char c) { return std::isalnum((unsigned char)c) || c == '_'; }

// Whether the quote at i separates the digits of a number (1'000,
// 0xFF'FF) rather than opening a character literal: the word before it is
// a number, where a literal follows a blank, a bracket or an encoding prefix.
bool raw_open_digit_separator(const std::string& text, size_t i) {
    size_t first = i;
    while (first > 0 && (raw_open_word_char(text[first - 1]) || text[first - 1] == '\'' || text[first - 1] == '.'))
        --first;
    if (first == i) return false;
    return std::isdigit((unsigned char)text[first]) ||
           (text[first] == '.' && first + 1 < i && std::isdigit((unsigned char)text[first + 1]));
}

// Whether R at i begins a raw string literal: R" alone or after an
// encoding prefix (u8R", LR"), not the end of a longer name.
bool raw_open_raw_string_start(const std::string& text, size_t i) {
    if (text.compare(i, 2, "R\"") != 0) return false;
    size_t first = i;
    while (first > 0 && raw_open_word_char(text[first - 1])) --first;
    const std::string prefix = text.substr(first, i - first);
    return prefix.empty() || prefix == "u8" || prefix == "u" || prefix == "U" || prefix == "L";
}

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
        } else if (raw_open_raw_string_start(text, i)) {
            const size_t open = text.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string closing = ")" + text.substr(i + 2, open - i - 2) + "\"";
            end = text.find(closing, open);
            end = end == std::string::npos ? text.size() : end + closing.size();
        } else if (c == '"' || (c == '\'' && !raw_open_digit_separator(text, i))) {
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

// Where a name that opens a file counts.
enum class raw_open_use {
    // Only called as a free function (plain, ::open, std::open, (open)(...)):
    // open is also the name of flags and of other classes' members.
    free_call,
    // Wherever it stands free (plain, :: or std::): called, its address
    // taken, named in a macro. A member or another scope's name is its own.
    free_name,
    // Only under a namespace: std::filesystem::copy_file, fs::copy_file (the
    // program's own copy_file goes through the door).
    scoped_name,
    // Anywhere, a member or under any scope too: a library's call by path.
    any_name,
};

struct raw_opener {
    const char* name;
    raw_open_use use;
};

const raw_opener raw_openers[] = {
    {"open", raw_open_use::free_call},
    // The C library's and the system's openers by path.
    {"fopen", raw_open_use::free_name},
    {"fopen64", raw_open_use::free_name},
    {"freopen", raw_open_use::free_name},
    {"freopen64", raw_open_use::free_name},
    {"open64", raw_open_use::free_name},
    {"openat", raw_open_use::free_name},
    {"openat64", raw_open_use::free_name},
    {"creat", raw_open_use::free_name},
    {"creat64", raw_open_use::free_name},
    {"tmpfile", raw_open_use::free_name},
    {"tmpfile64", raw_open_use::free_name},
    {"mkstemp", raw_open_use::free_name},
    {"mkostemp", raw_open_use::free_name},
    {"mkstemps", raw_open_use::free_name},
    {"mkostemps", raw_open_use::free_name},
    // File streams and their buffers, narrow and wide.
    {"ifstream", raw_open_use::free_name},
    {"ofstream", raw_open_use::free_name},
    {"fstream", raw_open_use::free_name},
    {"wifstream", raw_open_use::free_name},
    {"wofstream", raw_open_use::free_name},
    {"wfstream", raw_open_use::free_name},
    {"basic_ifstream", raw_open_use::free_name},
    {"basic_ofstream", raw_open_use::free_name},
    {"basic_fstream", raw_open_use::free_name},
    {"filebuf", raw_open_use::free_name},
    {"wfilebuf", raw_open_use::free_name},
    {"basic_filebuf", raw_open_use::free_name},
    {"copy_file", raw_open_use::scoped_name},
    // Calls by path of the libraries the program links: SDL, FreeType,
    // HarfBuzz, stb, Dear ImGui, zlib.
    {"SDL_RWFromFile", raw_open_use::any_name},
    {"SDL_IOFromFile", raw_open_use::any_name},
    {"SDL_LoadBMP", raw_open_use::any_name},
    {"SDL_SaveBMP", raw_open_use::any_name},
    {"SDL_LoadWAV", raw_open_use::any_name},
    {"SDL_LoadFile", raw_open_use::any_name},
    {"SDL_GameControllerAddMappingsFromFile", raw_open_use::any_name},
    {"FT_New_Face", raw_open_use::any_name},
    {"FT_Attach_File", raw_open_use::any_name},
    {"hb_blob_create_from_file", raw_open_use::any_name},
    {"hb_blob_create_from_file_or_fail", raw_open_use::any_name},
    {"stbi_load", raw_open_use::any_name},
    {"stbi_load_16", raw_open_use::any_name},
    {"stbi_loadf", raw_open_use::any_name},
    {"stbi_info", raw_open_use::any_name},
    {"stbi_is_hdr", raw_open_use::any_name},
    {"stbi_is_16_bit", raw_open_use::any_name},
    {"stbi_write_png", raw_open_use::any_name},
    {"stbi_write_bmp", raw_open_use::any_name},
    {"stbi_write_tga", raw_open_use::any_name},
    {"stbi_write_jpg", raw_open_use::any_name},
    {"stbi_write_hdr", raw_open_use::any_name},
    {"AddFontFromFileTTF", raw_open_use::any_name},
    {"LoadIniSettingsFromDisk", raw_open_use::any_name},
    {"SaveIniSettingsToDisk", raw_open_use::any_name},
    {"ImFileOpen", raw_open_use::any_name},
    {"ImFileLoadToMemory", raw_open_use::any_name},
    {"gzopen", raw_open_use::any_name},
    {"gzopen64", raw_open_use::any_name},
};

// What stands before a name: a member's . or ->, or a scope.
struct raw_open_qualifier {
    bool member = false;
    bool scoped = false;
    std::string scope;  // "" for ::name
    size_t first = 0;   // where the qualified name begins
};

size_t raw_open_blank_before(const std::string& code, size_t at) {
    while (at > 0 && (code[at - 1] == ' ' || code[at - 1] == '\t')) --at;
    return at;
}

size_t raw_open_blank_after(const std::string& code, size_t at) {
    while (at < code.size() && (code[at] == ' ' || code[at] == '\t')) ++at;
    return at;
}

raw_open_qualifier raw_open_qualifier_of(const std::string& code, size_t start) {
    raw_open_qualifier q;
    q.first = start;
    const size_t before = raw_open_blank_before(code, start);
    if (before > 0 && (code[before - 1] == '.' || (before > 1 && code.compare(before - 2, 2, "->") == 0))) {
        q.member = true;
    } else if (before > 1 && code.compare(before - 2, 2, "::") == 0) {
        q.scoped = true;
        size_t scope = raw_open_blank_before(code, before - 2);
        const size_t scope_end = scope;
        while (scope > 0 && raw_open_word_char(code[scope - 1])) --scope;
        q.scope = code.substr(scope, scope_end - scope);
        q.first = q.scope.empty() ? before - 2 : scope;
    }
    return q;
}

// Called: name( or (name)(.
bool raw_open_called(const std::string& code, const raw_open_qualifier& q, size_t end) {
    const size_t after = raw_open_blank_after(code, end);
    if (after < code.size() && code[after] == '(') return true;
    if (after >= code.size() || code[after] != ')') return false;
    const size_t before = raw_open_blank_before(code, q.first);
    const size_t then = raw_open_blank_after(code, after + 1);
    return before > 0 && code[before - 1] == '(' && then < code.size() && code[then] == '(';
}

bool raw_open_include_line(const std::string& code) {
    static const std::regex include(R"(^\s*#\s*include\b)");
    return std::regex_search(code, include);
}

// The opening call or stream on a line of code, or "" when there is none,
// as it is written (std::fopen, ::open, fs::copy_file, FT_New_Face).
std::string raw_open_call_on(const std::string& code) {
    if (raw_open_include_line(code)) return "";
    for (size_t start = 0; start < code.size();) {
        if (!raw_open_word_char(code[start])) {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < code.size() && raw_open_word_char(code[end])) ++end;
        const std::string word = code.substr(start, end - start);
        const auto opener = std::find_if(std::begin(raw_openers), std::end(raw_openers),
                                         [&word](const raw_opener& o) { return word == o.name; });
        if (opener != std::end(raw_openers)) {
            const raw_open_qualifier q = raw_open_qualifier_of(code, start);
            const bool free = !q.member && (!q.scoped || q.scope.empty() || q.scope == "std");
            bool counts = false;
            switch (opener->use) {
                case raw_open_use::free_call: counts = free && raw_open_called(code, q, end); break;
                case raw_open_use::free_name: counts = free; break;
                case raw_open_use::scoped_name: counts = q.scoped && !q.scope.empty(); break;
                case raw_open_use::any_name: counts = true; break;
            }
            if (counts) return (q.scoped ? q.scope + "::" : "") + word;
        }
        start = end;
    }
    return "";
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
        // Other openers of the C library and the system.
        {"    FILE* f = fopen64(path, \"rb\");", "fopen64"},
        {"    const int fd = openat(folder, name, O_RDONLY);", "openat"},
        {"    const int fd = open64(path, O_RDONLY);", "open64"},
        {"    const int fd = creat(path, 0644);", "creat"},
        {"    FILE* scratch = std::tmpfile();", "std::tmpfile"},
        {"    const int fd = mkstemp(name);", "mkstemp"},
        // A name that is not called where it stands still opens.
        {"    FILE* f = (fopen)(path, \"rb\");", "fopen"},
        {"    const int fd = (::open) (path, 0);", "::open"},
        {"    FILE* (*opener)(const char*, const char*) = &fopen;", "fopen"},
        {"#define OPEN_LOG fopen", "fopen"},
        {"    auto make = ::creat;", "::creat"},
        // Wide and basic streams and their buffers.
        {"    std::basic_ifstream<char> in(path);", "std::basic_ifstream"},
        {"    std::basic_ofstream<char> out(path);", "std::basic_ofstream"},
        {"    std::basic_fstream<wchar_t> both(path);", "std::basic_fstream"},
        {"    std::wifstream in(path);", "std::wifstream"},
        {"    std::wofstream out(path);", "std::wofstream"},
        {"    std::wfstream both(path);", "std::wfstream"},
        {"    std::filebuf buffer;", "std::filebuf"},
        {"    ifstream in(path);", "ifstream"},
        // A copy by path.
        {"    std::filesystem::copy_file(from, to);", "filesystem::copy_file"},
        {"    fs::copy_file(from, to, fs::copy_options::overwrite_existing);", "fs::copy_file"},
        // Libraries' calls by path, members and namespaced ones too.
        {"    if (FT_New_Face(library, path, 0, &face) != 0) return;", "FT_New_Face"},
        {"    SDL_Surface* icon = SDL_LoadBMP(path);", "SDL_LoadBMP"},
        {"    SDL_GameControllerAddMappingsFromFile(path);", "SDL_GameControllerAddMappingsFromFile"},
        {"    unsigned char* p = stbi_load(path, &w, &h, &n, 4);", "stbi_load"},
        {"    stbi_write_png(path, w, h, 4, pixels, w * 4);", "stbi_write_png"},
        {"    hb_blob_t* blob = hb_blob_create_from_file(path);", "hb_blob_create_from_file"},
        {"    io.Fonts->AddFontFromFileTTF(path, 16.0f);", "AddFontFromFileTTF"},
        {"    ImGui::LoadIniSettingsFromDisk(path);", "ImGui::LoadIniSettingsFromDisk"},
        {"    gzFile packed = gzopen(path, \"rb\");", "gzopen"},
        // A digit separator opens no character literal that hides the rest.
        {"    const long limit = 1'000; FILE* f = fopen(p, \"rb\");", "fopen"},
        {"    mask = 0xFF'FF'00'00u; const int fd = open(p, 0);", "open"},
        {"    x = 1.5'0; FILE* f = fopen(p, \"rb\");", "fopen"},
        {"    const wchar_t w = L'\\''; FILE* f = fopen(p, \"r\");", "fopen"},
        // Other words, members, other scopes' names, comments and literals.
        {"    FILE* p = popen(command, \"r\");", ""},
        {"    void* lib = dlopen(name, RTLD_NOW);", ""},
        {"    FILE* f = fdopen(fd, \"rb\");", ""},
        {"    if (in.is_open()) return;", ""},
        {"    stream.open(path);", ""},
        {"    stream->open(path);", ""},
        {"    log.fopen(path);", ""},
        {"    FILE* f = platform_open_regular_file(path, limit);", ""},
        {"    SDL_OpenAudioDevice(id, &spec);", ""},
        {"    reopen(path);", ""},
        {"    reopen_x(path);", ""},
        {"    int tmpfile_count = 0;", ""},
        {"bool archive::open(const char* path) {", ""},
        {"    bool open = true; if (open) show(&open);", ""},
        {"    ImGui::Begin(\"Mods\", &open);", ""},
        {"    my::ifstream in(path);", ""},
        {"    copy_file(from, to);", ""},
        {"    ::copy_file(from, to);", ""},
        {"    FT_New_Memory_Face(library, bytes, size, 0, &face);", ""},
        {"    stbi_load_from_memory(bytes, size, &w, &h, &n, 4);", ""},
        {"    stbi_write_png_to_mem(pixels, stride, w, h, 3, &length);", ""},
        {"    std::ofstream_like thing;", ""},
        {"#include <fstream>", ""},
        {"  #  include <cstdio> // fopen", ""},
        {"    log(\"cannot fopen(%s)\", path);", ""},
        {"    const char quote = '\"'; run(\"open(\");", ""},
        {"    const long limit = 1'000; run(\"fopen(\");", ""},
        {"    const char c = u8'x'; run(\"open(\");", ""},
        {"    const char* t = R\"x(fopen(\"a\"))x\";", ""},
        {"    const char* t = u8R\"x(fopen(\"a\"))x\";", ""},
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
