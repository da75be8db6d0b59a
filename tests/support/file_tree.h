// A folder's whole content as one comparable value, for tests that check a
// failure changed nothing on disk.
#pragma once
#include <map>
#include <string>

// Every path below the folder (slash-separated, relative), with the file's
// content, "<dir>" or "<link>" (links are not followed).
std::map<std::string, std::string> tree_of(const std::string& folder);
