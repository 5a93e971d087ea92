// The Layer II tables as the standard gives them. The allocation tables are built from the
// few rows they share; the window from its symmetric half, held in units of 2^-16.
#include "audio/layer2_tables.h"

#include <cmath>
#include <initializer_list>

namespace {

// Supplies the constants that header parsing, requantizing and synthesis look up. Quantization
// classes, rows and the four allocation tables are built at compile time and linked by pointers: a
// table points to a row's array, whose entries point into kClasses. Scale factors and the window
// are computed at run time on first use, since they need std::pow and a sign pass.
// Layer2AllocationFor picks the table for a frame.
constexpr u32 kRates[3] = {44100, 48000, 32000};
constexpr u32 kBitRates[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};

constexpr Layer2QuantClass MakeClass(u32 levels, u32 bits, bool grouped) {
  u32 power = 1;
  u32 sampleBits = 0;
  // Finds the smallest power of two not below the level count: 5 levels give 8 and 3 bits, 15 give
  // 16 and 4 bits.
  while (power < levels) {
    power <<= 1;
    ++sampleBits;
  }
  Layer2QuantClass quant;
  quant.levels = levels;
  quant.bits = bits;
  quant.grouped = grouped;
  quant.sampleBits = sampleBits;
  quant.step = 2.0f / float(1u << sampleBits);
  quant.c = float(double(power) / double(levels));
  // Half a step of the fraction: the value sits in the middle of its level.
  quant.d = grouped ? 0.5f : float(1.0 / double(1u << (sampleBits - 1)));
  // For 7 levels the step is 0.25, c is 8/7 and d is 0.25, so codes 0, 3 and 6 requantize to -6/7,
  // 0 and 6/7. For 5 levels d is 0.5 and digit 2 lands on 0.
  return quant;
}

// The 17 classes of the standard's quantization table.
constexpr Layer2QuantClass kClasses[17] = {
    MakeClass(3, 5, true),       MakeClass(5, 7, true),       MakeClass(7, 3, false),
    MakeClass(9, 10, true),      MakeClass(15, 4, false),     MakeClass(31, 5, false),
    MakeClass(63, 6, false),     MakeClass(127, 7, false),    MakeClass(255, 8, false),
    MakeClass(511, 9, false),    MakeClass(1023, 10, false),  MakeClass(2047, 11, false),
    MakeClass(4095, 12, false),  MakeClass(8191, 13, false),  MakeClass(16383, 14, false),
    MakeClass(32767, 15, false), MakeClass(65535, 16, false)};

// The names serve as indexes into kClasses, so both must keep the same order.
enum ClassIndex : u8 { k3, k5, k7, k9, k15, k31, k63, k127, k255, k511, k1023, k2047, k4095,
                       k8191, k16383, k32767, k65535 };

// A row of a table: for each allocation code from 1 on, its class.
struct Row {
  const Layer2QuantClass* classes[16];
};

constexpr Row MakeRow(std::initializer_list<ClassIndex> indexes) {
  Row row{};
  // Starting at 1 leaves entry 0 null, the code for a subband without samples.
  u32 code = 1;
  for (const ClassIndex index : indexes) row.classes[code++] = &kClasses[index];
  return row;
}

// The high-rate tables' rows: subbands 0-2, 3-10, 11-22 and 23 up.
constexpr Row kHighFirst = MakeRow({k3, k7, k15, k31, k63, k127, k255, k511, k1023, k2047, k4095,
                                k8191, k16383, k32767, k65535});
// Code 15 jumps from 8191 levels straight to 65535, which keeps the row within the 15 codes that
// four bits allow.
constexpr Row kHighSecond = MakeRow({k3, k5, k7, k9, k15, k31, k63, k127, k255, k511, k1023, k2047,
                                 k4095, k8191, k65535});
constexpr Row kHighThird = MakeRow({k3, k5, k7, k9, k15, k31, k65535});
constexpr Row kHighFourth = MakeRow({k3, k5, k65535});
// The low-rate tables' rows: subbands 0-1 and 2 up.
constexpr Row kLowFirst = MakeRow({k3, k5, k9, k15, k31, k63, k127, k255, k511, k1023, k2047,
                                   k4095, k8191, k16383, k32767});
constexpr Row kLowSecond = MakeRow({k3, k5, k9, k15, k31, k63, k127});

constexpr Layer2AllocationTable MakeHighTable(u32 limit) {
  Layer2AllocationTable table;
  table.subbandLimit = limit;
  for (u32 sb = 0; sb < limit; ++sb) {
    const Row* row = sb < 3 ? &kHighFirst : sb < 11 ? &kHighSecond : sb < 23 ? &kHighThird : &kHighFourth;
    // The width must match the row's length: 15 classes need 4 bits, 7 need 3 and 3 need 2. A
    // wider code could select a null class, which the decoder would dereference.
    table.widths[sb] = u8(sb < 11 ? 4 : sb < 23 ? 3 : 2);
    // Only the address is kept, so the rows have to live as long as the tables do.
    table.classes[sb] = row->classes;
  }
  return table;
}

constexpr Layer2AllocationTable MakeLowTable(u32 limit) {
  Layer2AllocationTable table;
  table.subbandLimit = limit;
  for (u32 sb = 0; sb < limit; ++sb) {
    // The same match holds here: 15 classes for the first two subbands, 7 for the others.
    table.widths[sb] = u8(sb < 2 ? 4 : 3);
    table.classes[sb] = sb < 2 ? kLowFirst.classes : kLowSecond.classes;
  }
  return table;
}

constexpr Layer2AllocationTable kTable27 = MakeHighTable(27);
constexpr Layer2AllocationTable kTable30 = MakeHighTable(30);
constexpr Layer2AllocationTable kTable8 = MakeLowTable(8);
constexpr Layer2AllocationTable kTable12 = MakeLowTable(12);

// The window's first half D[0..256] in units of 2^-16, signs as in its first 64 values; the
// standard's table turns the sign of every second run of 64 and mirrors the half about 256.
constexpr i32 kWindowHalf[257] = {
    0, -1, -1, -1, -1, -1, -1, -2, -2, -2, -2, -3,
    -3, -4, -4, -5, -5, -6, -7, -7, -8, -9, -10, -11,
    -13, -14, -16, -17, -19, -21, -24, -26, -29, -31, -35, -38,
    -41, -45, -49, -53, -58, -63, -68, -73, -79, -85, -91, -97,
    -104, -111, -117, -125, -132, -139, -147, -154, -161, -169, -176, -183,
    -190, -196, -202, -208, -213, -218, -222, -225, -227, -228, -228, -227,
    -224, -221, -215, -208, -200, -189, -177, -163, -146, -127, -106, -83,
    -57, -29, 2, 36, 72, 111, 153, 197, 244, 294, 347, 401,
    459, 519, 581, 645, 711, 779, 848, 919, 991, 1064, 1137, 1210,
    1283, 1356, 1428, 1498, 1567, 1634, 1698, 1759, 1817, 1870, 1919, 1962,
    2001, 2032, 2057, 2075, 2085, 2087, 2080, 2063, 2037, 2000, 1952, 1893,
    1822, 1739, 1644, 1535, 1414, 1280, 1131, 970, 794, 605, 402, 185,
    -45, -288, -545, -814, -1095, -1388, -1692, -2006, -2330, -2663, -3004, -3351,
    -3705, -4063, -4425, -4788, -5153, -5517, -5879, -6237, -6589, -6935, -7271, -7597,
    -7910, -8209, -8491, -8755, -8998, -9219, -9416, -9585, -9727, -9838, -9916, -9959,
    -9966, -9935, -9863, -9750, -9592, -9389, -9139, -8840, -8492, -8092, -7640, -7134,
    -6574, -5959, -5288, -4561, -3776, -2935, -2037, -1082, -70, 998, 2122, 3300,
    4533, 5818, 7154, 8540, 9975, 11455, 12980, 14548, 16155, 17799, 19478, 21189,
    22929, 24694, 26482, 28289, 30112, 31947, 33791, 35640, 37489, 39336, 41176, 43006,
    44821, 46617, 48390, 50137, 51853, 53534, 55178, 56778, 58333, 59838, 61289, 62684,
    64019, 65290, 66494, 67629, 68692, 69679, 70590, 71420, 72169, 72835, 73415, 73908,
    74313, 74630, 74856, 74992, 75038,
};

struct Tables {
  float scaleFactors[64];
  float window[kLayer2SynthesisWindow];
  Tables() {
    // Three steps halve the factor: index 0 is 2.0, index 3 is 1.0 and index 6 is 0.5.
    for (u32 i = 0; i < 63; ++i) scaleFactors[i] = float(2.0 * std::pow(2.0, -double(i) / 3.0));
    // Fills the last slot, so every value of a 6-bit field has an entry.
    scaleFactors[63] = 0.0f;
    for (u32 i = 0; i < kLayer2SynthesisWindow; ++i) {
      const i32 half = i <= 256 ? kWindowHalf[i] : kWindowHalf[512 - i];
      // Odd runs of 64 change sign. Position 448 mirrors to entry 64, which is -213; 448 >> 6 is
      // 7, so the window gets +213 / 65536, about 0.00325.
      const i32 sign = ((i >> 6) & 1) ? -1 : 1;
      window[i] = float(double(sign * half) / 65536.0);
    }
  }
};

const Tables& TheTables() {
  // Built once, on the first call; the language guarantees this even when several threads arrive
  // together.
  static const Tables tables;
  return tables;
}

}  // namespace

// The 0 must not reach the frame length's division; ParseLayer2Header refuses index 3 before it
// divides.
u32 Layer2SamplingRate(u32 index) { return index < 3 ? kRates[index] : 0; }
u32 Layer2BitRate(u32 index) { return index < 16 ? kBitRates[index] : 0; }

const Layer2AllocationTable& Layer2AllocationFor(u32 samplingIndex, u32 channelBitRate) {
  if (channelBitRate <= 48) return samplingIndex == 2 ? kTable12 : kTable8;
  // 192 kbit/s in stereo is 96 per channel: 30 subbands at 44.1 or 32 kHz, but 27 at 48 kHz.
  if (channelBitRate >= 96 && samplingIndex != 1) return kTable30;
  return kTable27;
}

float Layer2ScaleFactor(u32 index) { return TheTables().scaleFactors[index & 63]; }
const float* Layer2SynthesisWindow() { return TheTables().window; }
