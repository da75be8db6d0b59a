NMI_RETURNS = 1
.include "nmi_spin.inc"
SNES_HEADER "MOSSEL NMI RETURNS", $20, $05
SNES_VECTORS reset, nmi, irq
