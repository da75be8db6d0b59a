// Folders the toolchain search and the code-generation jobs share.
#pragma once
#include <string>

// The executable's folder and the project root ("" when unknown), set when
// the jobs are installed.
struct codegen_places {
    std::string exe_dir;
    std::string project_root;
};

codegen_places codegen_current_places();
void codegen_set_places(const codegen_places& places);
