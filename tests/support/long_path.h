// Paths of an exact length, for the limits of the path buffers: a file name
// may not pass 255 characters, so a long path goes through folders.
#pragma once
#include <filesystem>
#include <string>

// A path of exactly length characters below folder (which must be shorter),
// through folders of 100 characters each; the folders are made, the last
// part, a name of up to 200 characters, is not.
inline std::string path_of_length(const std::string& folder, size_t length) {
    std::string path = folder;
    while (length - path.size() > 200) path += "/" + std::string(99, 'd');
    std::filesystem::create_directories(path);
    return path + "/" + std::string(length - path.size() - 1, 'g');
}
