; The same table, with HDMA turned off on line 160, after the table ended:
; the picture is the same.
HDMA_OFF_LINE = 160
.include "hdma_first_line.inc"
SNES_HEADER "MOSSEL HDMA LINE OFF", $20, $05
