// The floating-point setting the march runs under.
#pragma once

// Puts the x87 unit into extended precision (64-bit significand), round to nearest with ties to
// even, all exceptions masked, where the processor has one; does nothing elsewhere. The setting
// stays in force afterwards.
void SetExtendedPrecision();
