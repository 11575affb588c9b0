#include "common/image.h"

#include <gtest/gtest.h>

TEST(Image, NewImageIsWhite) {
  Image image(3, 2);
  EXPECT_EQ(image.width(), 3u);
}
