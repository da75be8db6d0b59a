// The file-picker self-test until the pickers land (they replace this file):
// it never runs.
#pragma once

bool picker_selftest();
