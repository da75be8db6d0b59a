; Mode 7 test cartridge: a 128 x 128 tile map of four coloured 8x8 tiles in a
; 2 x 2 checkerboard (each tile with a white top row and left column, and a
; transparent diagonal, so orientation shows), rotated and zoomed about the
; screen centre by a matrix the NMI handler steps every frame from a sine
; table. The map wraps (M7SEL 0). Two sprites sit above the plane, and colour
; math adds a fixed colour to the plane inside a vertical colour-window band
; (x 64-127).
.include "snes_header.inc"
.p816
.smart

ANGLE      = $0000      ; word: 0-63, the frame's rotation step
COS        = $0002      ; word: matrix values of the current step
SIN        = $0004
NEG_SIN    = $0006
TMP        = $0008

; The plane's centre and the scroll: M7HOFS - M7X = -128 and
; M7VOFS - M7Y = -112 put the centre in the middle of the screen.
CENTRE_X   = 512
CENTRE_Y   = 512
SCROLL_X   = CENTRE_X - 128
SCROLL_Y   = CENTRE_Y - 112

.segment "CODE"
reset:
    sei
    clc
    xce
    rep #$38
    ldx #$1FFF
    txs
    lda #$0000
    tcd
    sta ANGLE
    sep #$20
    lda #$80
    sta $2100           ; forced blank while loading
    stz $4200

    ; VRAM low bytes: the tile map, tile = (column & 1) | (row & 1) << 1.
    stz $2115           ; step after the low byte
    stz $2116
    stz $2117
    rep #$20
    ldx #$0000
map_loop:
    txa
    lsr a
    lsr a
    lsr a
    lsr a
    lsr a
    lsr a
    and #$0002
    sta TMP
    txa
    and #$0001
    ora TMP
    sep #$20
    sta $2118
    rep #$20
    inx
    cpx #$4000
    bne map_loop

    ; VRAM high bytes: the pixels of tiles 0-3.
    sep #$20
    lda #$80
    sta $2115           ; step after the high byte
    stz $2116
    stz $2117
    ldx #$0000
tile_loop:
    lda mode7_tiles,x
    sta $2119
    inx
    cpx #256
    bne tile_loop

    ; Sprite tile 0 at word $4000 (OBSEL name base 2).
    stz $2116
    lda #$40
    sta $2117
    rep #$20
    ldx #$0000
sprite_tile_loop:
    lda sprite_tile,x
    sta $2118
    inx
    inx
    cpx #32
    bne sprite_tile_loop
    sep #$20

    ; Palette: backdrop and plane colours 0-5, sprite colours 129-130.
    stz $2121
    ldx #$0000
palette_loop:
    lda plane_palette,x
    sta $2122
    inx
    cpx #12
    bne palette_loop
    lda #129
    sta $2121
    ldx #$0000
sprite_palette_loop:
    lda sprite_palette,x
    sta $2122
    inx
    cpx #4
    bne sprite_palette_loop

    ; OAM: two 8x8 sprites with priority 3, the rest below the screen.
    stz $2102
    stz $2103
    ldx #$0000
oam_loop:
    lda sprites,x
    sta $2104
    inx
    cpx #8
    bne oam_loop
oam_rest:
    stz $2104           ; x
    lda #240
    sta $2104           ; y: off screen
    stz $2104           ; tile
    stz $2104           ; attributes
    inx
    inx
    inx
    inx
    cpx #512
    bne oam_rest
    ldx #$0000
oam_high:
    stz $2104           ; x bit 8 clear, small size
    inx
    cpx #32
    bne oam_high
    lda #$02
    sta $2101           ; OBSEL: 8x8 sprites, names at word $4000

    ; Mode 7 with wrap, centre, scroll and an unrotated start matrix.
    lda #$07
    sta $2105
    stz $211A
    lda #<CENTRE_X
    sta $211F
    lda #>CENTRE_X
    sta $211F
    lda #<CENTRE_Y
    sta $2120
    lda #>CENTRE_Y
    sta $2120
    lda #<SCROLL_X
    sta $210D
    lda #>SCROLL_X
    sta $210D
    lda #<SCROLL_Y
    sta $210E
    lda #>SCROLL_Y
    sta $210E
    stz $211B
    lda #$01
    sta $211B           ; A = 1.0
    stz $211C
    stz $211C
    stz $211D
    stz $211D
    stz $211E
    sta $211E           ; D = 1.0

    ; Colour window 1 covers x 64-127; math adds the fixed colour to BG1
    ; only inside it.
    lda #64
    sta $2126
    lda #127
    sta $2127
    lda #$20
    sta $2125           ; WOBJSEL: colour window uses window 1
    lda #$10
    sta $2130           ; CGWSEL: no math outside the colour window
    lda #$01
    sta $2131           ; CGADSUB: add to BG1
    lda #$2C
    sta $2132           ; fixed colour red 12
    lda #$8C
    sta $2132           ; fixed colour blue 12

    lda #$11
    sta $212C           ; main screen: BG1 and sprites
    stz $212D

    lda #$0F
    sta $2100           ; display on, full brightness
    lda #$80
    sta $4200           ; NMI on
main:
    wai
    bra main

; Steps the rotation: A = D = cos, B = sin, C = -sin of the next angle.
nmi:
    rep #$30
    pha
    phx
    sep #$20
    lda $4210
    rep #$20
    lda ANGLE
    inc a
    and #$003F
    sta ANGLE
    asl a
    tax
    lda sine,x
    sta SIN
    txa
    clc
    adc #32             ; a quarter turn later
    and #$007E
    tax
    lda sine,x
    sta COS
    txa
    clc
    adc #32
    and #$007E
    tax
    lda sine,x
    sta NEG_SIN
    sep #$20
    lda COS
    sta $211B
    lda COS+1
    sta $211B
    lda SIN
    sta $211C
    lda SIN+1
    sta $211C
    lda NEG_SIN
    sta $211D
    lda NEG_SIN+1
    sta $211D
    lda COS
    sta $211E
    lda COS+1
    sta $211E
    rep #$30
    plx
    pla
    rti

irq:
    rti

.segment "RODATA"
; 192 x sin(2 pi i / 64): a zoom of 4/3 on the rotation.
sine:
    .word $0000, $0013, $0025, $0038, $0049, $005B, $006B, $007A
    .word $0088, $0094, $00A0, $00A9, $00B1, $00B8, $00BC, $00BF
    .word $00C0, $00BF, $00BC, $00B8, $00B1, $00A9, $00A0, $0094
    .word $0088, $007A, $006B, $005B, $0049, $0038, $0025, $0013
    .word $0000, $FFED, $FFDB, $FFC8, $FFB7, $FFA5, $FF95, $FF86
    .word $FF78, $FF6C, $FF60, $FF57, $FF4F, $FF48, $FF44, $FF41
    .word $FF40, $FF41, $FF44, $FF48, $FF4F, $FF57, $FF60, $FF6C
    .word $FF78, $FF86, $FF95, $FFA5, $FFB7, $FFC8, $FFDB, $FFED

; Tile t: white (5) top row and left column, transparent diagonal, else t + 1.
mode7_tiles:
.repeat 4, t
  .repeat 8, row
    .repeat 8, column
      .if row = 0 .or column = 0
        .byte 5
      .elseif row = column
        .byte 0
      .else
        .byte t + 1
      .endif
    .endrepeat
  .endrepeat
.endrepeat

; 4 bpp sprite tile: a colour-1 frame around a colour-2 square.
sprite_tile:
    .word $00FF, $0081, $3C81, $3C81, $3C81, $3C81, $0081, $00FF
    .word $0000, $0000, $0000, $0000, $0000, $0000, $0000, $0000

; BGR555: dark blue backdrop, red, green, yellow, magenta, white.
plane_palette:
    .word $2800, $001F, $03E0, $03FF, $7C1F, $7FFF
; Cyan and orange.
sprite_palette:
    .word $7FE0, $01FF

; x, y, tile, attributes (priority 3).
sprites:
    .byte 40, 48, 0, $30
    .byte 180, 150, 0, $30

SNES_HEADER "MOSSEL MODE7 ROTATE", $20, $05
SNES_VECTORS reset, nmi, irq
