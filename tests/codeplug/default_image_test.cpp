/*
 * Checks that the built-in default image is usable as it stands: valid, with a matching checksum,
 * a printable ASCII title and its first cap code enabled.
 */
#include "codeplug/default_image.h"

#include <gtest/gtest.h>

#include "codeplug/codeplug_image.h"

namespace {

TEST(DefaultImage, PassesTheValidityTestWithACorrectChecksum) {
    const CodeplugImage& img = defaultImage();
    EXPECT_TRUE(ValidityTest(img));
    EXPECT_EQ(img[kOffChecksum], ImageChecksum(img));
    for (int i = 0; i < kPowerOnTextLength; ++i) {
        const int c = img[kOffPowerOnText + i];
        EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << "title byte " << i;
    }
    EXPECT_FALSE(readCapCode(img, 0, 0).disabled);
}

}  // namespace
