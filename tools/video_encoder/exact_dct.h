// The exact 8 x 8 DCT of MPEG video in double precision, both ways, in natural order
// (row v or y, column u or x at index 8 x row + column).
#pragma once

void ForwardDct8x8(const double* samples, double* coefficients);
void InverseDctExact8x8(const double* coefficients, double* samples);
