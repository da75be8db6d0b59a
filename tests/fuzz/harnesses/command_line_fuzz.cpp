// The command line: the input's NUL-separated fields are the arguments.
#include <cstdlib>
#include <string>
#include <vector>

#include "host/app/command_line.h"
#include "tests/fuzz/fuzz_harness.h"

MOSSEL_FUZZ_HARNESS(command_line) {
  // argv[0] is always "game", and it counts toward the cap of 64 entries.
  std::vector<std::string> words{"game"};
  std::string word;
  // Each NUL ends an argument, so adjacent NULs give empty ones.
  for (size_t i = 0; i < size && words.size() < 64; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(data[i]));
    }
  }
  if (!word.empty() && words.size() < 64) words.push_back(word);

  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(words.size());
  char** args = argv.data();
  cli_options options{};
  if (cli_parse(&argc, &args, &options)) {
    // The parser may rewrite argc and args; the list must keep its program name and stay ended by
    // a null pointer.
    if (argc < 1 || args[argc] != nullptr) std::abort();
    cli_reject_unknown(argc, args, "game", "");
  }
  return 0;
}
