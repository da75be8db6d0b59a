// Line checks shared by the INI-file harnesses: a file's lines as its
// readers see them, and whether the lines a writer does not own survive it.
#pragma once

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

inline std::string binding_file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lines without their line feeds and trailing carriage returns, and without
// the leading UTF-8 byte-order marks, which the readers read past and a
// rewrite drops.
inline std::vector<std::string> binding_file_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (text.compare(start, 3, "\xEF\xBB\xBF") == 0) start += 3;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t cut = end;
    while (cut > start && text[cut - 1] == '\r') cut--;
    lines.push_back(text.substr(start, cut - start));
    start = end + 1;
  }
  return lines;
}

// Every line of `before` that `owned` does not claim is found in `after`, in
// the same order.
inline bool foreign_lines_survive(const std::vector<std::string>& before, const std::vector<std::string>& after,
                                  const std::function<bool(const std::string&)>& owned) {
  size_t at = 0;
  for (const std::string& line : before) {
    if (owned(line)) continue;
    while (at < after.size() && after[at] != line) at++;
    if (at == after.size()) return false;
    at++;
  }
  return true;
}
