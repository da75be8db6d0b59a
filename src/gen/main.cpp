// Process entry of the program. The desktop host and the game descriptor are
// not part of this build yet, so the program only reports that.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "mossel3: the desktop host is not part of this build yet\n");
    return 1;
}
