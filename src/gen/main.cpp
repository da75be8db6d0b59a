// Process entry: hands this game's descriptor to the desktop host and returns
// what the host returns. The supported dump's digests are build settings.
#include "host/app/desktop_main.h"
#include "runtime/recomp/program_module.h"
#include "src/gen/game_program.h"

#ifndef MOSSEL_EXPECTED_SHA256
#define MOSSEL_EXPECTED_SHA256 ""
#endif
#ifndef MOSSEL_EXPECTED_CRC32
#define MOSSEL_EXPECTED_CRC32 ""
#endif

namespace {

const game_descriptor mossel3_descriptor =
    mossel3_descriptor_make(MOSSEL_EXPECTED_SHA256, MOSSEL_EXPECTED_CRC32);

const program_module mossel3_program_module = mossel3_program_module_make(MOSSEL_EXPECTED_SHA256);
const int mossel3_program_module_registered = program_module_register(&mossel3_program_module);

}  // namespace

int main(int argc, char** argv) { return ostrel_desktop_main(&mossel3_descriptor, argc, argv); }
