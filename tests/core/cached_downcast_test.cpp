// The type-cached downcast answers as dynamic_cast does while the dynamic type changes from
// one call to the next, including a target that sits at an offset in its object.
#include "core/cached_downcast.h"

#include <gtest/gtest.h>

namespace {

struct DowncastRoot {
  virtual ~DowncastRoot() = default;
  int rootWord = 1;
};
struct DowncastTarget : DowncastRoot {
  int targetWord = 2;
};
struct DowncastOther : DowncastRoot {};
struct DowncastSide {
  virtual ~DowncastSide() = default;
  double sideWord = 3;
};
// The root, and so the target, sits behind another base here.
struct DowncastMixed : DowncastSide, DowncastTarget {};

TEST(CachedDowncast, AnswersLikeDynamicCastAcrossChangingTypes) {
  DowncastTarget target;
  DowncastOther other;
  DowncastMixed mixed;
  DowncastMixed mixed2;
  DowncastRoot* const sequence[] = {&target, &target, &other, &target, &mixed,
                                    &mixed2, &other, &other, &mixed, nullptr};
  for (DowncastRoot* object : sequence) {
    SCOPED_TRACE(object ? typeid(*object).name() : "null");
    EXPECT_EQ(CachedDowncast<DowncastTarget>(object), dynamic_cast<DowncastTarget*>(object));
    EXPECT_EQ(CachedDowncast<DowncastMixed>(object), dynamic_cast<DowncastMixed*>(object));
  }
}

}  // namespace
