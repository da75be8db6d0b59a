; SA-1 BW-RAM window cartridge, 128 KiB of BW-RAM. The S-CPU selects block 0
; for its $6000-$7FFF window (BMAPS), puts distinct bytes at BW-RAM offsets
; $00000, $06000 and $16000 through bank $40, and reads the window through
; both halves of the system banks; then it writes through $80:7FFF and reads
; that byte back through the other windows and bank $40, and switches to
; block 3. The SA-1 then reads its own window (BMAP) the same way. The main
; CPU keeps every byte it read in work RAM; $0010 = $A5 marks the end.
;
; Results (work RAM):
;   $0200-$0203  $00:6000, $3F:6000, $80:6000, $BF:6000 with BMAPS 0 ($11)
;   $0204-$0207  $80:7FFF, $40:1FFF, $BF:7FFF, $00:7FFF after $C3 went to
;                $80:7FFF ($C3)
;   $0208-$020A  $80:6000, $BF:6000, $00:6000 with BMAPS 3 ($66)
;   $0210-$0212  the SA-1's $00:6000, $80:6000, $BF:7FFF with BMAP 0
;                ($11, $11, $C3)
;   $0213        the SA-1's $BF:6000 with BMAP 3 ($66)

.p816
.include "snes_header.inc"

SNES_HEADER "SA1 BWRAM WINDOW", $23, $05, $35, $07   ; 32 KiB, 128 KiB BW-RAM
SNES_VECTORS scpu_reset, scpu_idle, scpu_idle

.segment "CODE"
.a8
.i8

; ---------------------------------------------------------------- S-CPU ---
scpu_reset:
    sei
    lda #$80
    sta $2226                          ; S-CPU BW-RAM writes enabled
    stz $2224                          ; BMAPS: block 0
    lda #$11
    sta f:$400000                      ; BW-RAM $00000
    lda #$66
    sta f:$406000                      ; BW-RAM $06000
    lda #$F6
    sta f:$416000                      ; BW-RAM $16000

    lda f:$006000
    sta $0200
    lda f:$3F6000
    sta $0201
    lda f:$806000
    sta $0202
    lda f:$BF6000
    sta $0203

    lda #$C3
    sta f:$807FFF                      ; BW-RAM $01FFF, through the upper half
    lda f:$807FFF
    sta $0204
    lda f:$401FFF
    sta $0205
    lda f:$BF7FFF
    sta $0206
    lda f:$007FFF
    sta $0207

    lda #$03
    sta $2224                          ; BMAPS: block 3, BW-RAM $06000-$07FFF
    lda f:$806000
    sta $0208
    lda f:$BF6000
    sta $0209
    lda f:$006000
    sta $020A

    lda #<sa1_reset
    sta $2203
    lda #>sa1_reset
    sta $2204
    stz $2200                          ; release the SA-1
@wait_sa1:
    lda $30FF
    cmp #$5A
    bne @wait_sa1
    ldx #0
@copy:
    lda $3000,x
    sta $0210,x
    inx
    cpx #4
    bne @copy
    lda #$A5
    sta $0010
@done:
    bra @done

scpu_idle:
    rti

; ----------------------------------------------------------------- SA-1 ---
sa1_reset:
    sei
    lda #$FF
    sta $222A                          ; SA-1 may write all I-RAM pages
    stz $2225                          ; BMAP: block 0, BW-RAM (not the bitmap view)
    lda f:$006000
    sta $3000
    lda f:$806000
    sta $3001
    lda f:$BF7FFF
    sta $3002
    lda #$03
    sta $2225                          ; BMAP: block 3
    lda f:$BF6000
    sta $3003
    lda #$5A
    sta $30FF
@halt:
    bra @halt
