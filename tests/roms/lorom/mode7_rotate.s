; Mode 7 test cartridge: the rotating, zoomed plane of mode7_scene.inc with
; one matrix per frame.
FLOOR = 0
.define TITLE "MOSSEL MODE7 ROTATE"
.include "mode7_scene.inc"
