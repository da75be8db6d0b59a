; SA-1 end-to-end cartridge. The S-CPU sets the SA-1's vectors and releases
; it with message 1; the SA-1 fills a results table in I-RAM with the
; arithmetic unit, the bit stream unit, DMA and character conversion, then
; raises the S-CPU's IRQ with message $F. The S-CPU answers with an NMI to
; the SA-1 (message 2), waits for its acknowledgement and copies I-RAM
; $3000-$30FF to work RAM $0100-$01FF; $0010 = $A5 marks the end.
;
; Results (I-RAM offsets):
;   $00      message from the S-CPU at release (1)
;   $01-$04  MR of 1234 x -567
;   $05-$08  MR of -1000 / 7
;   $09-$0C  MR of 500 / 0
;   $0D-$11  MR of the cumulative sum 30000 x 30000 + -1 x 1 ... (below)
;   $12      $230B after it
;   $13-$1C  five bit-stream words (low, high) of 5-bit steps over stream_data
;   $20      message of the NMI (2)
;   $21      DMA IRQs taken (1)
;   $22      NMIs taken (1)
;   $30-$3F  DMA copy of stream_data (16 bytes)
;   $40-$4F  character conversion type 2: two 2-bit rows (pixels 0..3 twice)

.p816
.include "snes_header.inc"

SNES_HEADER "SA1 RESULTS", $23, $05, $35, $03   ; 32 KiB, 8 KiB BW-RAM
SNES_VECTORS scpu_reset, scpu_nmi, scpu_irq

.segment "RODATA"
stream_data:
    .byte $3C, $A5, $0F, $F0, $96, $69, $12, $34, $56, $78, $9A, $BC, $DE, $F0, $81, $7E

.segment "CODE"
.a8
.i8

; ---------------------------------------------------------------- S-CPU ---
scpu_reset:
    sei
    lda #<sa1_reset
    sta $2203
    lda #>sa1_reset
    sta $2204
    lda #<sa1_nmi
    sta $2205
    lda #>sa1_nmi
    sta $2206
    lda #<sa1_irq
    sta $2207
    lda #>sa1_irq
    sta $2208
    stz $0011
    stz $0012
    lda #$80
    sta $2201                          ; IRQ from the SA-1 enabled
    sta $2226                          ; S-CPU BW-RAM writes enabled
    lda #$FF
    sta $2229                          ; S-CPU may write all I-RAM pages
    lda #$01
    sta $2200                          ; release, message 1
    cli
@wait_irq:
    lda $0012
    beq @wait_irq
    lda #$12
    sta $2200                          ; NMI to the SA-1, message 2
@wait_ack:
    lda $30FF
    cmp #$5A
    bne @wait_ack
    ldx #0
@copy:
    lda $3000,x
    sta $0200,x
    inx
    bne @copy
    lda #$A5
    sta $0010
@done:
    bra @done

scpu_irq:
    pha
    lda $2300
    and #$0F
    sta $0011                          ; message from the SA-1
    lda #$80
    sta $2202                          ; clear the SA-1's IRQ
    inc $0012
    pla
scpu_nmi:
    rti

; ----------------------------------------------------------------- SA-1 ---
.macro MUL_OR_DIV mode, ma, mb
    lda #mode
    sta $2250
    lda #<(ma)
    sta $2251
    lda #>(ma)
    sta $2252
    lda #<(mb)
    sta $2253
    lda #>(mb)
    sta $2254
.endmacro

sa1_reset:
    sei
    lda #$FF
    sta $222A                          ; SA-1 may write all I-RAM pages
    lda #$80
    sta $2227                          ; SA-1 BW-RAM writes enabled
    lda #$30
    sta $220A                          ; NMI and DMA IRQ enabled
    lda $2301
    and #$0F
    sta $3000

    MUL_OR_DIV 0, 1234, -567
    ldx #0
@mr1:
    lda $2306,x
    sta $3001,x
    inx
    cpx #4
    bne @mr1
    MUL_OR_DIV 1, -1000, 7
    ldx #0
@mr2:
    lda $2306,x
    sta $3005,x
    inx
    cpx #4
    bne @mr2
    MUL_OR_DIV 1, 500, 0
    ldx #0
@mr3:
    lda $2306,x
    sta $3009,x
    inx
    cpx #4
    bne @mr3
    MUL_OR_DIV 2, 30000, 30000         ; MCNT bit 1 clears MR first
    lda #<(-1)
    sta $2251
    lda #>(-1)
    sta $2252
    lda #1
    sta $2253
    stz $2254
    lda #<(-32768)
    sta $2251
    lda #>(-32768)
    sta $2252
    lda #<(32767)
    sta $2253
    lda #>(32767)
    sta $2254
    ldx #0
@mr4:
    lda $2306,x
    sta $300D,x
    inx
    cpx #5
    bne @mr4
    lda $230B
    sta $3012

    ; Bit stream: auto-increment, 5 bits, from stream_data.
    lda #$85
    sta $2258
    lda #<stream_data
    sta $2259
    lda #>stream_data
    sta $225A
    stz $225B
    ldx #0
@vbr:
    lda $230C
    sta $3013,x
    lda $230D
    sta $3014,x
    inx
    inx
    cpx #10
    bne @vbr

    ; DMA ROM -> I-RAM $0030, 16 bytes; its IRQ counts in $3021.
    cli
    lda #$80
    sta $2230
    lda #16
    sta $2238
    stz $2239
    lda #<stream_data
    sta $2232
    lda #>stream_data
    sta $2233
    stz $2234
    lda #$30
    sta $2235
    stz $2236                          ; DDA middle byte starts the DMA
    sei

    ; Character conversion type 2, 2-bit pixels, into I-RAM $0040.
    lda #$A0
    sta $2230
    lda #$02
    sta $2231
    lda #$40
    sta $2235
    stz $2236
    ldx #0
@brf:
    txa
    and #$03
    sta $2240,x
    inx
    cpx #16
    bne @brf
    stz $2230

    ; About two frames of work before the answer, so that a save taken
    ; after the first frame lands in the middle of the SA-1's run.
    ldy #0
@outer:
    ldx #0
@inner:
    dex
    bne @inner
    dey
    bne @outer

    lda #$8F
    sta $2209                          ; IRQ to the S-CPU, message $F
@wait_nmi:
    lda $3022
    beq @wait_nmi
    lda #$5A
    sta $30FF
@halt:
    bra @halt

sa1_nmi:
    pha
    lda $2301
    and #$0F
    sta $3020
    lda #$10
    sta $220B                          ; clear the NMI flag
    inc $3022
    pla
    rti

sa1_irq:
    pha
    lda $2301
    and #$20
    beq @not_dma
    inc $3021
    lda #$20
    sta $220B                          ; clear the DMA flag
@not_dma:
    pla
    rti
