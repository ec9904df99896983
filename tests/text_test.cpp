#include <gtest/gtest.h>

#include "common/Text.h"

namespace scan {
namespace {

TEST(Text, PositionStopsAtNul) {
  EXPECT_EQ(Pos("b", "abc"), 2u);
  EXPECT_EQ(Pos("", "abc"), 0u);
  EXPECT_EQ(Pos("c", std::string("ab\0c", 4)), 0u);
}

}  // namespace
}  // namespace scan
