// HDMA line timing of the frame draw: the frame driver's line loop must give
// every table entry exactly its line count, the first entry from display
// line 1 on, and HDMA must win over CPU writes of the vertical blank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ppu_core_fixture.h"
#include "runtime/bus/bus.h"
#include "runtime/dma/dma.h"
#include "runtime/dma/hdma_replay.h"
#include "runtime/system/frame_driver.h"

namespace {

constexpr uint32_t table_address = 0x7E2000;

struct hdma_lines_case {
    const char* name;
    std::vector<uint8_t> table;  // HDMA table for INIDISP, mode 0
    std::string lit;             // output rows 0.. : '#' full brightness, '.' black
};

class raster_log_hdma_lines : public system_ppu_test, public ::testing::WithParamInterface<hdma_lines_case> {
protected:
    std::vector<uint32_t> pixels = std::vector<uint32_t>(256 * 224);
    void SetUp() override {
        system_ppu_test::SetUp();
        ppu_set_output(p, pixels.data(), 256 * 4, ppu_output_span_renderer);
    }
};

TEST_P(raster_log_hdma_lines, each_entry_covers_its_line_count) {
    const hdma_lines_case& c = GetParam();
    for (size_t i = 0; i < c.table.size(); i++) snes_write(sys, table_address + uint32_t(i), c.table[i]);
    dma_reg_write(sys->dma, 0x4300, 0x00);  // one byte per line
    dma_reg_write(sys->dma, 0x4301, 0x00);  // to $2100
    dma_reg_write(sys->dma, 0x4302, uint8_t(table_address));
    dma_reg_write(sys->dma, 0x4303, uint8_t(table_address >> 8));
    dma_reg_write(sys->dma, 0x4304, uint8_t(table_address >> 16));
    dma_start(sys->dma, 0x01, true);

    ppu_log_frame_begin(p);
    cpu_write(230, 0x2100, 0x00);  // the vertical blank blanks the screen; HDMA must override it
    cpu_write(230, 0x2121, 0);
    cpu_write(230, 0x2122, 0xFF);  // white backdrop
    cpu_write(230, 0x2122, 0x7F);
    ppu_log_vblank_flip();
    hdma_display_start_take(sys->dma);  // the display starts with channel 0 on
    frame_driver_render_lines();

    std::string drawn;
    for (size_t row = 0; row < c.lit.size(); row++) drawn += pixels[row * 256 + 128] == 0xFFFFFFu ? '#' : '.';
    EXPECT_EQ(drawn, c.lit);
}

const hdma_lines_case cases[] = {
    {"first_entry_seven_lines", {7, 0x0F, 3, 0x00, 1, 0x0F, 0x01, 0x00, 0}, "#######...#........."},
    {"first_entry_one_line", {1, 0x0F, 3, 0x00, 1, 0x0F, 0}, "#...################"},
    {"first_entry_repeat_mode", {0x83, 0x0F, 0x00, 0x0F, 2, 0x00, 0}, "#.#................."},
    {"first_entry_long", {100, 0x00, 1, 0x0F, 1, 0x00, 0}, std::string(100, '.') + "#."},
};

INSTANTIATE_TEST_SUITE_P(FirstEntries, raster_log_hdma_lines, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<hdma_lines_case>& info) { return info.param.name; });

}  // namespace
