; The dark first line of an HDMA table enabled in every NMI.
.include "hdma_first_line.inc"
SNES_HEADER "MOSSEL HDMA LINE", $20, $05
