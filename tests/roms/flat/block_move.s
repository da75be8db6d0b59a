; MVN and MVP: one byte per execution, re-executed until A runs out, with
; DB set to the destination bank, 8-bit index wrap, overlapping moves, an
; interrupt in the middle, and both in emulation mode.
.include "flat.inc"

; Operand order in memory: destination bank, then source bank.
.macro MOVE_NEXT destination, source
    .byte $54, destination, source
.endmacro
.macro MOVE_PREV destination, source
    .byte $44, destination, source
.endmacro

.segment "CODE"
main:
    NATIVE_START
    lda #on_irq
    sta VEC_IRQ_N
    sta VEC_IRQ_E

    ; source pattern $7E:1000..1007 = 1..8
    A8
    ldx #0
:   txa
    inc a
    sta f:$7E1000,x
    inx
    cpx #8
    bne :-
    A16

    ; MVN forwards, 8 bytes
    lda #7
    ldx #$1000
    ldy #$2000
    MOVE_NEXT $7F, $7E
    cmp #$FFFF
    EXPECT_EQ 1
    cpx #$1008
    EXPECT_EQ 2
    cpy #$2008
    EXPECT_EQ 3
    A8
    phb
    pla
    cmp #$7F
    EXPECT_EQ 4
    lda f:$7F2000
    cmp #1
    EXPECT_EQ 5
    lda f:$7F2007
    cmp #8
    EXPECT_EQ 6
    lda f:$7F2008
    EXPECT_EQ 7
    A16

    ; MVP backwards from the last byte
    lda #7
    ldx #$1007
    ldy #$2107
    MOVE_PREV $7F, $7E
    cmp #$FFFF
    EXPECT_EQ 10
    cpx #$0FFF
    EXPECT_EQ 11
    cpy #$20FF
    EXPECT_EQ 12
    A8
    lda f:$7F2100
    cmp #1
    EXPECT_EQ 13
    lda f:$7F2107
    cmp #8
    EXPECT_EQ 14
    A16

    ; overlapping: MVP moves a block up by two without smearing it
    pea $0000
    plb
    plb
    A8
    ldx #0
:   txa
    inc a
    sta $0300,x
    inx
    cpx #8
    bne :-
    A16
    lda #7
    ldx #$0307
    ldy #$0309
    MOVE_PREV $00, $00
    A8
    ldx #0
:   txa
    inc a
    cmp $0302,x
    EXPECT_EQ 20
    inx
    cpx #8
    bne :-
    A16

    ; 8-bit index registers wrap within the page
    A8
    lda #$A1
    sta f:$7E00FE
    lda #$A2
    sta f:$7E00FF
    lda #$A3
    sta f:$7E0000
    lda #$A4
    sta f:$7E0001
    I8
    A16
    lda #3
    ldx #$FE
    ldy #$10
    MOVE_NEXT $7F, $7E
    cpx #$02
    EXPECT_EQ 30
    cpy #$14
    EXPECT_EQ 31
    A8
    lda f:$7F0010
    cmp #$A1
    EXPECT_EQ 32
    lda f:$7F0012
    cmp #$A3
    EXPECT_EQ 33
    lda f:$7F0013
    cmp #$A4
    EXPECT_EQ 34
    I16
    A16

    ; an IRQ in the middle: the move resumes after RTI
    stz $10
    lda #7
    ldx #$1000
    ldy #$3000
    cli
    A8
    lda #3
    sta f:PORT_IRQ_LATER
    A16
    lda #7
    MOVE_NEXT $7F, $7E
    sei
    cmp #$FFFF
    EXPECT_EQ 40
    lda $10
    cmp #1
    EXPECT_EQ 41
    A8
    lda f:$7F3007
    cmp #8
    EXPECT_EQ 42
    lda f:$7F3000
    cmp #1
    EXPECT_EQ 43
    pea $0000
    plb
    plb

    ; emulation mode: the move counts with all 16 bits of C
    sec
    xce
    .i8
    lda #0
    xba
    lda #2
    ldx #$00
    ldy #$40
    MOVE_NEXT $7F, $7E
    cmp #$FF
    EXPECT_EQ 50
    xba
    cmp #$FF
    EXPECT_EQ 51
    cpx #$03
    EXPECT_EQ 52
    lda f:$7F0040
    cmp #$A3
    EXPECT_EQ 53
    lda #$08
    sta f:$7E0007
    lda #0
    xba
    lda #0
    ldx #$07
    ldy #$57
    MOVE_PREV $7F, $7E
    lda f:$7F0057
    cmp #$08
    EXPECT_EQ 54
    cpx #$06
    EXPECT_EQ 55
    PASS

; Counts interrupts in $00:0010 (DB may be the move's destination bank).
on_irq:
    php
    rep #$20
    pha
    lda f:$000010
    inc a
    sta f:$000010
    pla
    plp
    rti
