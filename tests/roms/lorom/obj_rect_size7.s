; Rectangular sprites: OBSEL size 7, small 16 x 32 and large 32 x 32.
OBSEL_SIZE = 7
.define TITLE "MOSSEL OBJ RECT 7"
.include "obj_rect.inc"
