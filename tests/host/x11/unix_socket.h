// Unix stream sockets by path for the X display tests; a path that starts
// with '\0' names a socket in the abstract namespace.
#pragma once
#include <string>

// A connected socket, or -1.
int unix_socket_connect(const std::string& path);
// A socket listening there, or -1 when the name is taken.
int unix_socket_listen(const std::string& path);
