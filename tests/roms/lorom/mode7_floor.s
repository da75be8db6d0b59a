; Mode 7 test cartridge: the scene of mode7_scene.inc with M7A and M7D
; rewritten by HDMA on every line, a floor-like plane whose matrix changes
; per line as well as per frame.
FLOOR = 1
.define TITLE "MOSSEL MODE7 FLOOR"
.include "mode7_scene.inc"
