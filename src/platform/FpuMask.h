#pragma once
namespace qmo {
// Masks every floating-point exception for the process (x87 control word 0x133F and
// the SSE masks): a division by zero gives an infinity, not a trap.
void MaskFpuExceptions();
}
