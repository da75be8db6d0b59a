; Every instruction in native mode, at 16- and 8-bit register widths.
.include "flat.inc"
.include "suite.inc"
.include "misc8.inc"

.segment "CODE"
main:
    NATIVE_START

    ; accumulator operations through every addressing mode
    SUITE_SETUP
    A16
    ACCUMULATOR_SUITE 1, 1000
    A8
    ACCUMULATOR_SUITE 0, 1200
    SUITE_TEARDOWN

    ; the other instructions with 8-bit registers
    sep #$30
    EIGHT_BIT_SECTION 2000

    ; 16-bit index registers
    rep #$30
    .a16
    .i16
    lda #$BEEF
    sta $10
    sta a:$0400
    ldx #$BEEF
    cpx #$BEEF
    EXPECT_EQ 3000
    ldx $10
    cpx a:$0400
    EXPECT_EQ 3001
    ldy #2
    ldx $0E,y
    cpx #$BEEF
    EXPECT_EQ 3002
    ldx a:$03FE,y
    cpx $10
    EXPECT_EQ 3003
    ldx #2
    ldy $0E,x
    cpy #$BEEF
    EXPECT_EQ 3004
    ldy a:$03FE,x
    cpy a:$0400
    EXPECT_EQ 3005
    ldy $10
    cpy $10
    EXPECT_EQ 3006
    ldx #$CAFE
    stx $20
    stx a:$0420
    ldy #4
    stx $20,y
    ldy #$F00D
    sty $30
    sty a:$0430
    ldx #4
    sty $30,x
    lda $20
    cmp #$CAFE
    EXPECT_EQ 3007
    lda a:$0420
    cmp #$CAFE
    EXPECT_EQ 3008
    lda $24
    cmp #$CAFE
    EXPECT_EQ 3009
    lda $30
    cmp #$F00D
    EXPECT_EQ 3010
    lda a:$0430
    cmp #$F00D
    EXPECT_EQ 3011
    lda $34
    cmp #$F00D
    EXPECT_EQ 3012
    ldx #$0100
    cpx #$00FF
    EXPECT_CS 3013
    ldy #$00FF
    cpy #$0100
    EXPECT_CC 3014
    EXPECT_MI 3015
    ldx #$FFFF
    inx
    EXPECT_EQ 3016
    dex
    cpx #$FFFF
    EXPECT_EQ 3017
    ldy #$00FF
    iny
    cpy #$0100
    EXPECT_EQ 3018
    dey
    cpy #$00FF
    EXPECT_EQ 3019
    ; SEP #$10 clears the high bytes of X and Y for good
    ldx #$1234
    ldy #$5678
    sep #$10
    rep #$10
    cpx #$0034
    EXPECT_EQ 3020
    cpy #$0078
    EXPECT_EQ 3021

    ; 16-bit BIT, TSB, TRB, STZ, INC/DEC A
    lda #$8000 | $4000
    sta $10
    sta a:$0400
    sta $12
    sta a:$0402
    ldx #2
    lda #$0001
    bit $10
    EXPECT_EQ 3030
    EXPECT_MI 3031
    EXPECT_VS 3032
    clv
    bit a:$0400,x
    EXPECT_VS 3033
    clv
    bit $10,x
    EXPECT_VS 3034
    lda #$4001
    bit #$0001
    EXPECT_NE 3035
    EXPECT_VS 3036
    lda #$00FF
    sta $10
    lda #$FF00
    tsb $10
    EXPECT_EQ 3037
    lda $10
    cmp #$FFFF
    EXPECT_EQ 3038
    lda #$0F0F
    trb $10
    EXPECT_NE 3039
    lda $10
    cmp #$F0F0
    EXPECT_EQ 3040
    stz $10
    lda $10
    EXPECT_EQ 3041
    lda #$FFFF
    inc a
    EXPECT_EQ 3042
    dec a
    cmp #$FFFF
    EXPECT_EQ 3043

    ; transfers between 16-bit registers, and across widths
    lda #$8123
    tax
    EXPECT_MI 3050
    cpx #$8123
    EXPECT_EQ 3051
    tay
    txy
    tyx
    cpy #$8123
    EXPECT_EQ 3052
    ldx #$4567
    txa
    cmp #$4567
    EXPECT_EQ 3053
    ldy #$89AB
    tya
    cmp #$89AB
    EXPECT_EQ 3054
    tsc
    sta $50
    lda #$1F00
    tcs
    tsx
    cpx #$1F00
    EXPECT_EQ 3055
    ldx #$1E00
    txs
    tsc
    cmp #$1E00
    EXPECT_EQ 3056
    lda $50
    tcs
    lda #$0280
    tcd
    lda #0
    tdc
    cmp #$0280
    EXPECT_EQ 3057
    pea $0000
    pld
    lda #$1234
    xba
    cmp #$3412
    EXPECT_EQ 3058
    ; 16-bit A into 8-bit X takes the low byte only
    sep #$10
    .i8
    lda #$1234
    tax
    rep #$10
    .i16
    cpx #$0034
    EXPECT_EQ 3059
    ; 8-bit A from 16-bit X keeps the hidden high byte of A
    lda #$AA00
    ldx #$1234
    sep #$20
    .a8
    txa
    rep #$20
    .a16
    cmp #$AA34
    EXPECT_EQ 3060

    ; 16-bit pushes and pulls
    tsc
    sta $50
    lda #$1234
    pha
    tsc
    clc
    adc #2
    cmp $50
    EXPECT_EQ 3070
    lda #0
    pla
    cmp #$1234
    EXPECT_EQ 3071
    ldx #$5678
    phx
    ldx #0
    plx
    cpx #$5678
    EXPECT_EQ 3072
    ldy #$9ABC
    phy
    ldy #0
    ply
    cpy #$9ABC
    EXPECT_EQ 3073
    lda #$0000
    pha
    lda #$0001
    pla
    EXPECT_EQ 3074
    tsc
    cmp $50
    EXPECT_EQ 3075

    ; REP and SEP on the width flags, and PLP
    rep #$FF
    sep #$30
    EXPECT_P $30, 3080
    rep #$30
    EXPECT_P $00, 3081
    sep #$FF
    EXPECT_P $FF, 3082
    rep #$FF
    EXPECT_P $00, 3083
    lda #$0034
    pha
    plp
    EXPECT_P $34, 3084
    rep #$FF
    .a16
    .i16

    ; XCE round trip: emulation forces 8-bit registers and page 1
    ldx #$1234
    ldy #$5678
    sec
    xce
    .a8
    .i8
    EXPECT_P $30, 3090
    tsc
    xba
    cmp #$01
    EXPECT_EQ 3091
    clc
    xce
    EXPECT_CS 3092
    rep #$30
    .a16
    .i16
    cpx #$0034
    EXPECT_EQ 3093
    cpy #$0078
    EXPECT_EQ 3094
    ldx #$1FFF
    txs

    PASS

SUITE_DATA
FAR_ROUTINES
