// The reason told for a stream whose writes failed is the failing call's,
// never an errno another call left behind (here ENOENT, set just before the
// check as a failed file probe between frames would).
#include "platform/files/stream_failure.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/test_paths.h"

namespace {

const std::string no_space = std::strerror(ENOSPC);
const std::string earlier = "an earlier write to it failed";

struct stream_case {
    const char* name;
    bool full;               // the device that is always full, else a file
    bool unbuffered;         // the write fails at once and leaves nothing to flush
    bool close;              // closed, else flushed (and closed after)
    bool pass_write_error;   // the close is given the failed write's errno
    std::string expected;
};

const stream_case cases[] = {
    {"a file flushed", false, false, false, false, ""},
    {"a file closed", false, false, true, false, ""},
    {"the flush's own write fails", true, false, false, false, no_space},
    {"the close's own write fails", true, false, true, false, no_space},
    {"only the flag of an earlier write, flushed", true, true, false, false, earlier},
    {"only the flag of an earlier write, closed", true, true, true, false, earlier},
    {"the earlier write's errno kept, closed", true, true, true, true, no_space},
};

TEST(StreamFailure, TellsTheFailingCallsReasonOrANeutralOne) {
    struct stat full {};
    if (stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) GTEST_SKIP() << "no /dev/full here";
    const std::string file = test_temp_dir("stream_failure") + "/out.txt";
    for (const stream_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* stream = std::fopen(c.full ? "/dev/full" : file.c_str(), "w");
        ASSERT_NE(stream, nullptr);
        if (c.unbuffered) std::setvbuf(stream, nullptr, _IONBF, 0);
        int write_error = 0;
        platform_stream_note_write(std::fputs("a line\n", stream), &write_error);
        platform_stream_note_write(std::fputs("another\n", stream), &write_error);
        EXPECT_EQ(write_error, c.unbuffered ? ENOSPC : 0);
        errno = ENOENT;
        if (c.close) {
            EXPECT_EQ(platform_stream_close_failure(stream, c.pass_write_error ? write_error : 0), c.expected);
        } else {
            EXPECT_EQ(platform_stream_flush_failure(stream), c.expected);
            std::fclose(stream);
        }
    }
}

}  // namespace
