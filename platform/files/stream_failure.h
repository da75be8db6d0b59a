// Why writes to a stdio stream failed, from the call that failed: errno read
// right after that call, never one some other call left behind. A stream
// whose error flag a write set that nobody checked, with no call failing
// now, gets a neutral text that is true.
#pragma once
#include <cstdio>
#include <string>

// The reason for a stream call that failed: the text of the errno read
// right after it, or the neutral text when it set none (0).
std::string platform_stream_failure_reason(int error);

// After a write to a stream, with what fprintf, fputs or fputc returned:
// keeps in *first_error the errno of the first write that failed.
void platform_stream_note_write(int result, int* first_error);

// Flushes the stream; "" when that and every write before it succeeded,
// else why not.
std::string platform_stream_flush_failure(std::FILE* stream);

// Closes the stream (it is gone after, whatever the answer); "" when that
// and every write before it succeeded, else why not. write_error is the
// errno read right after the first write that failed (0: none was seen),
// which is the reason when there is one.
std::string platform_stream_close_failure(std::FILE* stream, int write_error);
