// The identity chunk of state files: a state of another ROM, or one whose
// bytes changed, is refused with the slot's message and leaves the machine
// as it was; a file written before the chunk existed still loads, but only
// whole: one cut at a chunk boundary is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persist/states/frame_chunks.h"
#include "persist/states/state_format.h"
#include "persist/states/state_identity.h"
#include "persist/states/state_slot.h"
#include "runtime/system/snes_init.h"
#include "tests/persist/persist_folder_fixture.h"
#include "tests/persist/state_machine_fixture.h"

namespace {

std::string flipped(std::string bytes, size_t at) {
    bytes[at] = char(bytes[at] ^ 0x10);
    return bytes;
}

// Where each chunk after the machine body starts in a whole state: the
// first start is the end of the body. Empty when they cannot be found.
std::vector<size_t> frame_chunk_starts(const std::string& state) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(state.data());
    for (size_t at = state.rfind("RESM"); at != std::string::npos && at > 0; at = state.rfind("RESM", at - 1)) {
        frame_chunks_found found;
        if (frame_chunks_find(bytes, state.size(), at, &found) && found.end == state.size() &&
            found.resume == bytes + at + frame_chunk_head && frame_chunks_complete(found))
            return {at, size_t(found.latches - bytes) - frame_chunk_head,
                    size_t(found.raster - bytes) - frame_chunk_head};
    }
    return {};
}

class StateIdentity : public persist_folder_test {
protected:
    state_machine m;
    std::string file;  // a slot file as written now
    std::string bare;  // the same state as a file written before the chunk
    uint64_t saved = 0;  // the machine the state holds
    void SetUp() override {
        persist_folder_test::SetUp();
        ASSERT_TRUE(m.load({"lorom", "frame_irq", false})) << m.runner.error();
        m.runner.run_frames(5);
        saves_dir_ensure();
        ASSERT_TRUE(state_write_file("saves/written.sav"));
        saved = m.runner.machine_hash();
        file = read_test_file("saves/written.sav");
        std::vector<uint8_t> state(state_save_buffer(nullptr, 0));
        ASSERT_EQ(state_save_buffer(state.data(), state.size()), state.size());
        bare.assign(state.begin(), state.end());
        ASSERT_EQ(file.size(), bare.size() + state_identity_size);
        ASSERT_EQ(file.substr(0, bare.size()), bare) << "the chunk only follows the state";
    }

    // Loads the bytes as slot 5 and as a resume file; true when both loaded.
    // A refusal must say so on the slot's line and leave the machine alone.
    bool loads(const std::string& bytes) {
        m.runner.run_frames(2);
        const uint64_t hash = m.runner.machine_hash();
        const uint64_t count = state_load_count();
        write_test_file("saves/runner_save5.sav", bytes);
        testing::internal::CaptureStdout();
        const int slot = state_slot_io(2, 5);
        const std::string out = testing::internal::GetCapturedStdout();
        write_test_file("saves/resume.sav", bytes);
        const bool resumed = state_load_file("saves/resume.sav");
        EXPECT_EQ(slot == 1, resumed);
        if (slot == 1) return resumed;
        EXPECT_NE(out.find("*** Loading slot 5 FAILED: saves/runner_save5.sav is damaged or belongs to another "
                           "cartridge"),
                  std::string::npos)
            << out;
        EXPECT_EQ(m.runner.machine_hash(), hash);
        EXPECT_EQ(state_load_count(), count);
        EXPECT_EQ(read_test_file("saves/runner_save5.sav"), bytes) << "the file is kept";
        return false;
    }
};

TEST_F(StateIdentity, DamagedOrCutFilesAreRefusedAndOlderFilesLoad) {
    const size_t chunk = bare.size();
    // A byte of work RAM: the state's own checks cannot see it change.
    const size_t in_body = bare.size() / 2;
    ASSERT_TRUE(state_load_buffer(reinterpret_cast<const uint8_t*>(flipped(bare, in_body).data()), bare.size()))
        << "pick a byte the body's own checks accept";
    // The body, then the frame-boundary record, the port latches and the
    // raster log, then the identity chunk.
    const std::vector<size_t> starts = frame_chunk_starts(bare);
    ASSERT_EQ(starts.size(), 3u);
    struct identity_case {
        const char* what;
        std::string bytes;
        bool loads;
    };
    const identity_case cases[] = {
        {"the file as written", file, true},
        {"an older file without the chunk", bare, true},
        {"a flipped byte in the header", flipped(file, 5), false},
        {"a flipped byte in the body", flipped(file, in_body), false},
        {"a flipped byte in the last chunk of the state", flipped(file, chunk - 1), false},
        {"a flipped byte in the chunk's tag", flipped(file, chunk), false},
        {"a flipped byte in the ROM digest", flipped(file, chunk + 8), false},
        {"a flipped byte in the CRC-32", flipped(file, file.size() - 1), false},
        {"cut inside the chunk", file.substr(0, file.size() - 1), false},
        {"cut inside the body", file.substr(0, in_body), false},
        {"a byte after the chunk", file + "x", false},
        // The same bytes as an older file: a whole state, which loads as saved.
        {"cut after the last frame chunk", file.substr(0, chunk), true},
        {"cut after the port latches", file.substr(0, starts[2]), false},
        {"cut after the frame-boundary record", file.substr(0, starts[1]), false},
        {"cut at the end of the machine body", file.substr(0, starts[0]), false},
    };
    for (const identity_case& c : cases) {
        EXPECT_EQ(loads(c.bytes), c.loads) << c.what;
        if (c.loads) {
            EXPECT_EQ(m.runner.machine_hash(), saved) << c.what << ": the machine as it was saved";
        }
    }
}

TEST_F(StateIdentity, AStateOfAnotherRomIsRefused) {
    // The same cartridge with one byte of its unused ROM changed: the
    // machines are alike, so only the chunk tells the states apart.
    std::string image;
    ASSERT_TRUE(read_file_bytes(test_rom_path("lorom", "frame_irq"), &image));
    image[image.size() / 2] = char(image[image.size() / 2] ^ 0xFF);
    ASSERT_TRUE(m.runner.load_image(std::vector<uint8_t>(image.begin(), image.end()))) << m.runner.error();
    m.runner.set_drawing(false);
    m.runner.run_frames(5);
    EXPECT_FALSE(loads(file));
    EXPECT_TRUE(loads(bare)) << "without the chunk the foreign state would have loaded";
    ASSERT_TRUE(state_write_file("saves/own.sav"));
    EXPECT_TRUE(loads(read_test_file("saves/own.sav")));
}

}  // namespace
