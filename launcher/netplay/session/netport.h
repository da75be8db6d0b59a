// Endpoint texts ("address:port") and free local UDP ports for hosting and
// joining. A port is only tested, not held: another program may take it
// between the test and its use.
#pragma once
#include <cstddef>

constexpr int netport_default_port = 7777;
constexpr int netport_join_search_start = 7778;

// The port after the last ":", or 7777 for a null, empty or portless text,
// a port that is not 1..65535 or not plain digits.
int netport_from_endpoint(const char* endpoint);
// Rewrites the buffer as "<address>:<port>"; the address is the text before
// the last ":" (or the whole text without one; "0.0.0.0" when empty).
// -1 for a null buffer, size <= 3, a bad port or a result that does not fit.
int netport_set_endpoint(char* endpoint, size_t size, int port);
bool netport_is_free(int port);
// The first free port from start (7777 when start is not a port), at most
// `tries` ports (32 when tries <= 0), never above 65535; -1 when none.
int netport_find_free(int start, int tries);
// "0.0.0.0:<port>" with the first free port of 7778..7809; -1 when none is
// free, the buffer is null or smaller than 16 bytes.
int netport_free_endpoint(char* buffer, size_t size);
// A port text the player typed: not empty, digits only, 1..65535.
bool netport_text_valid(const char* text);
