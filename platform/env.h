// Environment lookup; the only place the program reads the environment.
#pragma once

// The variable's value, or null when unset. Empty values are returned as "".
const char* platform_getenv(const char* name);
// Whether the variable holds a value that is not empty.
bool platform_env_set(const char* name);
// Sets (or, with a null value, removes) a variable. Returns 1 on success, 0 on failure.
int platform_setenv(const char* name, const char* value);
