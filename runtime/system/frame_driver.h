// The frame driver: runs the main CPU for one emulated frame (from the start
// of V-blank to the next), entering the NMI and IRQ handlers and moving time
// forward, and afterwards renders that frame's picture.
#pragma once
#include <cstdint>

// Where the CPU's code continues (24-bit): the interrupted main line, or a
// handler that never returned.
extern uint32_t frame_vector;
// 0 until the reset vector was taken: the next frame starts from it. Kept
// apart from frame_vector because $00:0000 is a real resume address.
extern uint8_t frame_started;
// 1 while the CPU waits for an interrupt (WAI): no interpreter run is made.
extern uint8_t frame_wait;

constexpr uint32_t frame_driver_pass_limit = 1024;
constexpr uint32_t frame_driver_run_limit = 1200;

// While STP has the CPU stopped the frame enters nothing and only moves
// time (picture, sound, coprocessors) to its end.
void frame_driver_run();
// Pushes the interrupt frame for frame_vector and runs the handler at the
// bank-0 vector until its RTI, which sends the CPU on to the PB:PC it pulls.
// A handler still running at the frame's end (or at the step cap) has not
// returned: its code is the CPU's from then on and its frame stays pushed.
void frame_driver_interrupt(uint16_t vector, uint64_t frame_end);
// The main CPU's IRQ input: the system's IRQ flag or a coprocessor's line.
bool frame_driver_irq_line();
// Renders the 224 visible lines of the frame just run, replaying its HDMA
// from the display start (runtime/dma/hdma_replay.h).
void frame_driver_render_lines();
// The next frame enters at the reset vector.
void frame_driver_reset();
