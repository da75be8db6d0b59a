// Minimal form of the sample-voice mixer entry points until it is built.
#pragma once

void sample_voices_stop_all();
