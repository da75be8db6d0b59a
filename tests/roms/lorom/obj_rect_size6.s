; Rectangular sprites: OBSEL size 6, small 16 x 32 and large 32 x 64.
OBSEL_SIZE = 6
.define TITLE "MOSSEL OBJ RECT 6"
.include "obj_rect.inc"
