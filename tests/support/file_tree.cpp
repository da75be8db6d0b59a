/*
 * Walks the folder recursively and maps each relative, slash-separated path to read_test_file's
 * text, "<dir>" or "<link>". Links are tested first, so a link to a folder is recorded as a link.
 */
#include "tests/support/file_tree.h"

#include <filesystem>

#include "tests/support/test_paths.h"

std::map<std::string, std::string> tree_of(const std::string& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(e.path(), folder).generic_string();
        if (e.is_symlink()) tree[relative] = "<link>";
        else if (e.is_directory()) tree[relative] = "<dir>";
        else tree[relative] = read_test_file(e.path().string());
    }
    return tree;
}
