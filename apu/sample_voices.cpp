// Minimal form of the sample-voice mixer until it is built: no voice plays.
#include "apu/sample_voices.h"

void sample_voices_stop_all() {}
