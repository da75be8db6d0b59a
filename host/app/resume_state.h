// The resume state of the in-game launcher's restart: the running game is
// saved as saves/resume.sav, and the new process loads it before its first
// frame and deletes it. --resume-state may name any state file; only the
// program's own resume file is ever deleted.
#pragma once
#include <string>

// The absolute path of saves/resume.sav in the working directory; empty when
// it cannot be made.
std::string resume_state_own_path();
// True when path names the program's own resume file, compared after
// resolving relative parts and links.
bool resume_state_is_own(const char* path);
// Loads the state at path; after a load, resynchronises and deletes the
// program's own resume file (never another file). Logs the outcome.
void resume_state_load(const char* path);
