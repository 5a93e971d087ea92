/*
 * Checks the number readers of the mesh text format, which return the place where reading stopped,
 * or null when there is no number. The list scanners return how many values they read.
 */
#include "mesh/mesh_number.h"

#include <gtest/gtest.h>

#include <clocale>

TEST(MeshNumber, ReadsDecimalsExactlyWhateverTheLocale) {
  // A comma locale must not change how "0.25" reads.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  struct Case {
    const char* text;
    float value;
  };
  const Case cases[] = {{"0.25", 0.25f}, {"-1.5", -1.5f},     {" .5", 0.5f},  {"3e-2", 0.03f},
                        {"+7", 7.0f},    {"3.14159", 3.14159f}, {"1E3", 1000.0f}, {"0", 0.0f},
                        {"-0.001", -0.001f}, {"123456.789", 123456.789f}};
  for (const Case& c : cases) {
    float value = -99;
    ASSERT_NE(ReadMeshFloat(c.text, value), nullptr) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_NUMERIC, "C");
  float untouched = 5;
  EXPECT_EQ(ReadMeshFloat("x1", untouched), nullptr);
  EXPECT_EQ(ReadMeshFloat("-", untouched), nullptr);
  // A failed read must leave the caller's value alone.
  EXPECT_EQ(untouched, 5);
}

TEST(MeshNumber, IntegersSaturateAndStopAtTheFirstNonDigit) {
  i32 value = 0;
  EXPECT_STREQ(ReadMeshInt(" -42,7", value), ",7");
  EXPECT_EQ(value, -42);
  ReadMeshInt("99999999999999", value);
  EXPECT_EQ(value, 2147483647);
  ReadMeshInt("-99999999999999", value);
  // Written as a difference because 2147483648 does not fit an int literal.
  EXPECT_EQ(value, i32(-2147483647 - 1));
  EXPECT_EQ(ReadMeshInt("", value), nullptr);
}

TEST(MeshNumber, ListsNeedTheCommaRightAfterEachValue) {
  struct Case {
    const char* text;
    i32 count;
  };
  // A space before the comma ends "1 ,2" after one value, a trailing comma adds none, and
  // "4,5,6,7" stops at the three asked for.
  const Case cases[] = {{"1.5, 2,3", 3}, {"1 ,2", 1}, {"1,2,", 2}, {"", 0}, {"4,5,6,7", 3}};
  for (const Case& c : cases) {
    float values[3] = {};
    EXPECT_EQ(ScanMeshFloats(c.text, values, 3), c.count) << c.text;
  }
  i32 ints[4] = {9, 9, 9, 9};
  EXPECT_EQ(ScanMeshInts("1,-2", ints, 4), 2);
  EXPECT_EQ(ints[1], -2);
  EXPECT_EQ(ints[2], 9);
}
