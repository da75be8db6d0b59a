// Environment lookup; the only place the program reads the environment.
#pragma once

// The variable's value, or null when unset. Empty values are returned as "".
const char* platform_getenv(const char* name);
int platform_setenv(const char* name, const char* value);
