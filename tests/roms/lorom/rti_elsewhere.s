; An NMI handler that sends its RTI elsewhere: the main line waits in an
; endless loop; the first NMI rewrites its interrupt frame, the pushed PC
; (sta 2,s) and bank (sta 4,s), to $80:escaped (this bank's mirror) before
; RTI. The code there records the bank it runs in and S, then waits.
.include "snes_header.inc"
.include "native_start.inc"
.p816
.smart

NMI_COUNT  = $0000      ; word
ESCAPES    = $0002      ; byte: runs of the code the RTI was sent to
BANK       = $0003      ; byte: program bank there
STACK      = $0004      ; word: S there

.segment "CODE"
reset:
    NATIVE_START
    sta NMI_COUNT
    sta ESCAPES         ; and BANK
    sta STACK
    sep #$20
    lda #$80            ; NMI
    sta $4200
trapped:
    bra trapped

escaped:
    inc ESCAPES
    phk
    pla
    sta BANK
    rep #$20
    tsc
    sta STACK
    sep #$20
done:
    bra done

nmi:
    rep #$20
    inc NMI_COUNT
    lda NMI_COUNT
    cmp #1
    bne back
    lda #escaped
    sta 2,s             ; 1,s is P
    sep #$20
    lda #$80
    sta 4,s
back:
    rti

irq:
    rti

SNES_HEADER "MOSSEL RTI ELSEWHERE", $20, $05
SNES_VECTORS reset, nmi, irq
