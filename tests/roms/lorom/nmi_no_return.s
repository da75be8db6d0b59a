NMI_RETURNS = 0
.include "nmi_spin.inc"
SNES_HEADER "MOSSEL NMI NO RETURN", $20, $05
SNES_VECTORS reset, nmi, irq
