; The same channel, its table address switched on line 160 of every frame
; for the next one: each frame draws the table that A1T named when its
; display started.
HDMA_SWITCH_LINE = 160
.include "hdma_first_line.inc"
SNES_HEADER "MOSSEL HDMA SWITCH", $20, $05
