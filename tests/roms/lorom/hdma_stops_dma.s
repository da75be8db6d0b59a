; HDMA has priority over general DMA on the same channel. HDMA channel 1
; writes INIDISP from a table in work RAM at $7F:0000 (dark for 40 lines,
; lit for 100, then dark). At each V-blank start the NMI starts MDMAEN = $03:
; channel 0 copies 8 KiB to VRAM, which runs past the next frame start, and
; channel 1 (DAS = 0) is still pending when the frame-start table load takes
; the channel: it moves nothing and A1T1 stays at the table. Its direction
; bit, which HDMA ignores, makes its general DMA read the B bus and write
; the A bus: had it run, it would have overwritten the table.
.include "snes_header.inc"
.include "native_start.inc"
.include "backdrop.inc"
.p816
.smart

NMI_COUNT   = $0000     ; word
A1T1_WRONG  = $0002     ; word: NMIs that found A1T1 off the table start
DAS1_WRONG  = $0004     ; word: NMIs that found DAS1 changed

.segment "CODE"
reset:
    NATIVE_START
    stz NMI_COUNT
    stz A1T1_WRONG
    stz DAS1_WRONG
    sep #$20
    lda #$80
    sta $2100           ; forced blank until HDMA takes over
    stz $212C           ; no layers: the backdrop shows
    BACKDROP $7FFF      ; white

    ldx #table_end - table - 1
copy_table:
    lda table,x
    sta $7F0000,x
    dex
    bpl copy_table

    lda #$80
    sta $4310           ; channel 1: direct table, one byte to INIDISP; DMA B to A
    stz $4311
    ldx #$0000
    stx $4312
    lda #$7F
    sta $4314
    stz $4315
    stz $4316           ; its general DMA would move 65,536 bytes
    lda #$02
    sta $420C
    lda #$80
    sta $4200           ; NMI
main:
    wai
    bra main

nmi:
    rep #$30
    pha
    phx
    sep #$20
    lda $4210
    rep #$20
    inc NMI_COUNT
    jsr check_channel1
    sep #$20
    lda #$80
    sta $2115           ; VRAM word steps on $2119
    stz $2116
    stz $2117
    lda #$01
    sta $4300           ; channel 0: two registers, $2118/$2119
    lda #$18
    sta $4301
    ldx #$8000
    stx $4302
    stz $4304
    ldx #$2000
    stx $4305
    lda #$03
    sta $420B
    rep #$20
    jsr check_channel1
    plx
    pla
    rti

; A1T1 must still be the table start and DAS1 still 0.
check_channel1:
    .a16
    lda $4312
    beq a1t_ok
    inc A1T1_WRONG
a1t_ok:
    lda $4315
    beq das_ok
    inc DAS1_WRONG
das_ok:
    rts

irq:
    rti

table:
    .byte 40, $80
    .byte 100, $0F
    .byte 1, $80
    .byte 0
table_end:

SNES_HEADER "MOSSEL HDMA DMA", $20, $05
SNES_VECTORS reset, nmi, irq
