; Every instruction in emulation mode, and the emulation-mode rules: the
; direct page wraps within its page when its low byte is 0, the stack stays
; in page 1, and the width flags stay set.
.include "flat.inc"
.include "suite.inc"
.include "misc8.inc"

.segment "CODE"
main:
    .a8
    .i8
    SUITE_SETUP
    ACCUMULATOR_SUITE 0, 1000
    ply
    ply
    ply
    ply
    EIGHT_BIT_SECTION 2000

    ; data for the direct-page wrap checks
    lda #$11
    sta $0202
    lda #$22
    sta $0302
    lda #$00
    sta $02FF
    lda #$05
    sta $0200
    lda #$06
    sta $0300
    lda #$00
    sta $0301
    lda #$33
    sta $0500
    lda #$44
    sta $0600
    lda #$55
    sta $0501

    ; D = $0200: the 6502's page wrap
    pea $0200
    pld
    ldx #3
    lda $FF,x
    cmp #$11
    EXPECT_EQ 3000
    ldy #3
    ldx $FF,y
    cpx #$11
    EXPECT_EQ 3001
    lda ($FF)
    cmp #$33
    EXPECT_EQ 3002
    ldx #0
    lda ($FF,x)
    cmp #$33
    EXPECT_EQ 3003
    ldx #1
    lda ($FE,x)
    cmp #$33
    EXPECT_EQ 3004
    ldy #1
    lda ($FF),y
    cmp #$55
    EXPECT_EQ 3005
    lda [$FF]           ; [dp] came with the 65816 and does not wrap
    cmp #$44
    EXPECT_EQ 3006
    pei ($FF)           ; nor does PEI
    pla
    cmp #$00
    EXPECT_EQ 3007
    pla
    cmp #$06
    EXPECT_EQ 3008
    lda #$77
    ldx #3
    sta $FF,x
    lda $0202
    cmp #$77
    EXPECT_EQ 3009
    lda $0302
    cmp #$22
    EXPECT_EQ 3010
    lda #$11
    sta $0202

    ; D = $0201: no page wrap, but (dp,X) takes the pointer's high byte
    ; from the page of its low byte
    pea $0201
    pld
    ldx #3
    lda $FE,x
    cmp #$22
    EXPECT_EQ 3020
    ldx #0
    lda ($FE,x)
    cmp #$33
    EXPECT_EQ 3021
    lda ($FE)
    cmp #$44
    EXPECT_EQ 3022
    pea $0000
    pld

    ; the stack wraps within page 1
    ldx #$00
    txs
    lda #$AB
    pha
    tsx
    cpx #$FF
    EXPECT_EQ 3030
    lda $0100
    cmp #$AB
    EXPECT_EQ 3031
    pla
    cmp #$AB
    EXPECT_EQ 3032
    tsx
    cpx #$00
    EXPECT_EQ 3033
    ; PEA, one of the 65816's own pushes, goes below page 1 while it runs
    ; and only then puts S back into page 1
    pea $1234
    lda $0100
    cmp #$12
    EXPECT_EQ 3034
    lda $00FF
    cmp #$34
    EXPECT_EQ 3035
    tsx
    cpx #$FE
    EXPECT_EQ 3039
    pla
    pla
    ; PLB at S = $01FF reads $0200, then S is $0100
    lda #$5A
    sta $0200
    lda #$A5
    sta $0100
    ldx #$FF
    txs
    plb
    tsx
    cpx #$00
    EXPECT_EQ 3047
    phb
    lda #$00
    pha
    plb                 ; data bank 0 again
    pla
    cmp #$5A
    EXPECT_EQ 3046
    lda #$45
    xba
    lda #$23
    tcs
    tsc
    cmp #$23
    EXPECT_EQ 3036
    xba
    cmp #$01
    EXPECT_EQ 3037
    ldx #$F0
    txs
    tsc
    xba
    cmp #$01
    EXPECT_EQ 3038
    ldx #$FF
    txs

    ; the width flags stay set
    rep #$FF
    EXPECT_P $30, 3040
    lda #$00
    pha
    plp
    EXPECT_P $30, 3041
    ; XCE to native and back
    clc
    xce
    EXPECT_CS 3042
    rep #$10
    .i16
    ldx #$1234
    sec
    xce
    .i8
    EXPECT_CC 3043
    rep #$10
    cpx #$34
    EXPECT_EQ 3044
    tsc
    xba
    cmp #$01
    EXPECT_EQ 3045

    PASS

SUITE_DATA
FAR_ROUTINES
