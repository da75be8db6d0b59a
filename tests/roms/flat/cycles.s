; Cycle counts: the table values and every extra (16-bit registers, direct
; page not page-aligned, indexed page crossings, taken branches, exception
; entries and RTI in both modes). Each check times the code between a store
; to PORT_MARK and a store to PORT_MEASURE.
.include "flat.inc"

.macro MARK
    sta PORT_MARK
.endmacro
.macro MEASURE count, case
    sta PORT_MEASURE
    EXPECT_CYCLES count, case
.endmacro
.macro SET_VECTOR vector, handler
    lda #<handler
    sta vector
    lda #>handler
    sta vector + 1
.endmacro

.segment "CODE"
main:
    .a8
    .i8
    clc
    xce
    rep #$10
    .i16
    ldx #$1FFF
    txs
    sep #$30
    .i8
    SET_VECTOR VEC_BRK_N, on_brk_native
    SET_VECTOR VEC_COP_N, on_cop_native
    SET_VECTOR VEC_IRQ_N, on_irq_native
    SET_VECTOR VEC_NMI_N, on_nmi_native
    SET_VECTOR VEC_IRQ_E, on_brk_irq_emulation
    SET_VECTOR VEC_COP_E, on_cop_emulation
    SET_VECTOR VEC_NMI_E, on_nmi_emulation
    lda #$FF                ; (dp),Y pointer $20FF at $10
    sta $10
    lda #$20
    sta $11
    ; in RAM at $05FC: BNE to $0600 (crossing a page), then RTL
    lda #$D0
    sta $05FC
    lda #$02
    sta $05FD
    lda #$6B
    sta $0600

    ; reads, direct page, immediates
    MARK
    lda $10
    MEASURE 3, 1
    MARK
    lda #$12
    MEASURE 2, 2
    pea $0001
    pld
    MARK
    lda $0F
    MEASURE 4, 3
    A16
    MARK
    lda $0F
    MEASURE 5, 4
    A8
    MARK
    lda ($0F),y
    MEASURE 6, 5
    pea $0000
    pld

    ; indexed reads: page crossing or 16-bit index costs one more
    ldx #1
    MARK
    lda $10FF,x
    MEASURE 5, 10
    ldx #0
    MARK
    lda $10FF,x
    MEASURE 4, 11
    ldy #1
    MARK
    lda $10FF,y
    MEASURE 5, 12
    MARK
    lda ($10),y
    MEASURE 6, 13
    ldy #0
    MARK
    lda ($10),y
    MEASURE 5, 14
    I16
    ldx #0
    ldy #0
    MARK
    lda $1000,x
    MEASURE 5, 15
    MARK
    lda ($10),y
    MEASURE 6, 16
    MARK
    ldx #$1234
    MEASURE 3, 17
    MARK
    stx $20
    MEASURE 4, 18
    MARK
    phx
    MEASURE 4, 19
    MARK
    plx
    MEASURE 5, 20
    I8
    ; indexed stores cost the same either way
    ldx #1
    MARK
    sta $10FF,x
    MEASURE 5, 21
    ldx #0
    MARK
    sta $1000,x
    MEASURE 5, 22

    ; 16-bit accumulator: stores +1, read-modify-write +2, pushes +1
    A16
    MARK
    sta $0400
    MEASURE 5, 30
    MARK
    inc $0400
    MEASURE 8, 31
    MARK
    lda #$1234
    MEASURE 3, 32
    MARK
    pha
    MEASURE 4, 33
    MARK
    pla
    MEASURE 5, 34
    MARK
    asl a
    MEASURE 2, 35
    MARK
    tsb $20
    MEASURE 7, 36
    A8
    MARK
    inc $0400
    MEASURE 6, 37
    MARK
    pha
    MEASURE 3, 38
    MARK
    pla
    MEASURE 4, 39

    ; branches: +1 when taken; BRA and BRL as listed
    lda #1
    MARK
    bne :+
:   MEASURE 3, 40
    lda #0
    MARK
    bne :+
:   MEASURE 2, 41
    MARK
    bra :+
:   MEASURE 3, 42
    MARK
    brl :+
:   MEASURE 4, 43
    lda #1                  ; JSL 8, BNE across a page 3, RTL 6
    MARK
    jsl $0005FC
    MEASURE 17, 44

    ; calls and the rest
    MARK
    jsr sub_rts
    MEASURE 12, 50
    MARK
    jsl sub_rtl
    MEASURE 14, 51
    ldx #0
    MARK
    jsr (call_table,x)
    MEASURE 14, 52
    MARK
    xba
    MEASURE 3, 53
    MARK
    rep #$00
    MEASURE 3, 54
    clc
    MARK
    xce
    MEASURE 2, 55
    MARK
    pea $1234
    MEASURE 5, 56
    pla
    pla
    pea $0001
    pld
    MARK
    pei ($0F)
    MEASURE 7, 57
    pla
    pla
    pea $0000
    pld
    lda #$01                ; A = 1: two bytes, two steps of 7
    xba
    lda #$00
    xba
    ldx #0
    ldy #0
    MARK
    .byte $54, $00, $00     ; MVN
    MEASURE 14, 58
    sei
    lda #1
    sta PORT_IRQ            ; masked: ends WAI at once without an entry
    MARK
    wai
    MEASURE 3, 59
    stz PORT_IRQ

    ; exceptions in native mode: entry 8 (+5 for the vector stub's JMP),
    ; RTI 7
    MARK
    brk $00
    MEASURE 7, 61
    MARK
    cop $00
    MEASURE 7, 63
    cli
    lda #1
    MARK
    sta PORT_IRQ
    MEASURE 7, 65
    MARK
    sta PORT_NMI
    MEASURE 7, 67

    ; emulation mode: entries 7, RTI 6, and a page-crossing branch +1
    sec
    xce
    ldx #$FF
    txs
    lda #1
    MARK
    jsl $0005FC
    MEASURE 18, 70
    MARK
    brk $00
    MEASURE 6, 72
    MARK
    cop $00
    MEASURE 6, 74
    lda #1
    MARK
    sta PORT_IRQ
    MEASURE 6, 76
    MARK
    sta PORT_NMI
    MEASURE 6, 78
    PASS

on_brk_native:
    MEASURE 13, 60
    MARK
    rti
on_cop_native:
    MEASURE 13, 62
    MARK
    rti
on_irq_native:
    MEASURE 17, 64
    MARK
    rti
on_nmi_native:
    MEASURE 17, 66
    MARK
    rti
on_brk_irq_emulation:
    ; BRK and IRQ share the vector; P's bit 4 tells them apart
    pla
    pha
    and #$10
    bne emulation_brk
    MEASURE 27, 75          ; STA 4, entry 7, JMP 5, PLA 4, PHA 3, AND 2, BNE 2
    MARK
    rti
emulation_brk:
    MEASURE 24, 71          ; BRK 7, JMP 5, PLA 4, PHA 3, AND 2, BNE taken 3
    MARK
    rti
on_cop_emulation:
    MEASURE 12, 73
    MARK
    rti
on_nmi_emulation:
    MEASURE 16, 77
    MARK
    rti

sub_rts:
    rts
call_table:
    .word sub_rts

.segment "FAR": far
sub_rtl:
    rtl
