// The display choice at start-up. No configuration program exists: when the stored settings
// choose nothing, the shell writes what is missing for the first listed device (never over a
// stored value) and chooses again.
#pragma once

#include <string>

#include "platform/types.h"

// The index of the chosen display device, or -1 after the settings were completed once.
i32 ChooseDisplayWithFirstRun();
// Writes the missing "Graphics\Default" values from the first listed device: its first
// 32-bit 1024x768 mode (else its largest smaller one), windowed, renderer type 3.
void WriteFirstRunDisplaySettings();
// The stored renderer and mode and the listed devices, for the message when nothing fits.
std::string DescribeDisplaySettings();
