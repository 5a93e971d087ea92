// The in-place fast Fourier transform of a complex array of any number of dimensions, which
// the spectral terrain generators synthesise their surfaces with.
#pragma once

#include "platform/types.h"

// data holds the complex elements as (real, imaginary) pairs of f32, the last dimension
// varying fastest; lengths[0 .. dimensions - 1] are powers of two. inverse 0 uses the kernel
// e^(+2 pi i k n / N), any other value e^(-2 pi i k n / N); the result is not normalised.
void FourierTransform(float* data, const i32* lengths, i32 dimensions, i32 inverse);
