/*
 * Pins the byte layout of the codeplug image through its accessors, its checksum, its validity
 * test and its two partial copies. Most tests write through an accessor, read the value back and
 * look at raw bytes, because fields share bytes with bits that belong to something else and a
 * write must leave those alone. The validity tests start from validImage(), so that the bytes a
 * case changes decide its result.
 */
#include "codeplug/codeplug_image.h"

#include <gtest/gtest.h>

#include "codeplug/default_image.h"

namespace {

CodeplugImage validImage() {
    CodeplugImage img = defaultImage();
    // Set last, since it depends on the other bytes. The cases below change bytes without renewing
    // it, so the ones that pass also show that ValidityTest does not compare the checksum.
    img[kOffChecksum] = ImageChecksum(img);
    return img;
}

TEST(ImageChecksum, SumsFromBdAndWraps) {
    CodeplugImage zeros{};
    EXPECT_EQ(ImageChecksum(zeros), 0xBD);
    CodeplugImage ones{};
    ones.bytes.fill(0xFF);
    ones[0xFF] = 0x12;  // the checksum byte itself does not count
    // 255 bytes of 0xFF add up to 1 modulo 256, and 0xBD + 1 = 0xBE.
    EXPECT_EQ(ImageChecksum(ones), 0xBE);
    CodeplugImage ramp{};
    for (int i = 0; i < 0xFF; ++i) ramp[i] = static_cast<std::uint8_t>(i);
    // 0 + 1 + ... + 254 = 32385, which is 0x81 modulo 256, and 0xBD + 0x81 = 0x13E keeps 0x3E.
    EXPECT_EQ(ImageChecksum(ramp), 0x3E);
}

TEST(ValidityTest, RefusesEachBrokenCondition) {
    struct Case {
        const char* label;
        int offset;
        std::uint8_t value;
        bool passes;
    };
    // The values sit on the edges of the rules: title code 0x1E fails and 0x1F passes, 0x9E fails
    // and 0x9F passes. 0xDF at 0x87 has bit 5 clear and bit 0 set with all the other bits on.
    static const Case cases[] = {
        {"0x8B not all ones", 0x8B, 0xFE, false}, {"0x87 bit 5 set", 0x87, 0x21, false},
        {"0x87 bit 0 clear", 0x87, 0x00, false},  {"0x87 other bits free", 0x87, 0xDF, true},
        {"0x88 low bits set", 0x88, 0x41, false}, {"0x89 bit 0 set", 0x89, 0x45, false},
        {"0x89 bit 2 clear", 0x89, 0x40, false},  {"0x8A bits 5..0 not set", 0x8A, 0x3E, false},
        {"0x8C bit 5 free", 0x8C, 0xFF, true},    {"0x8C bit 4 clear", 0x8C, 0xCF, false},
        {"0x8D bit 1 clear", 0x8D, 0x21, false},  {"title code 0x1F", 0x8E, 0x1F, true},
        {"title code 0x9F", 0x9B, 0x9F, true},    {"title code 0x1E", 0x90, 0x1E, false},
        {"title code 0x80", 0x90, 0x80, false},   {"title code 0x9E", 0x90, 0x9E, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CodeplugImage img = validImage();
        img[c.offset] = c.value;
        EXPECT_EQ(ValidityTest(img), c.passes);
    }
}

TEST(ValidityTest, ReadsTheTenRangeValuesLowByteFirst) {
    struct Case {
        const char* label;
        int offset;
        std::uint8_t lo, hi;
        bool passes;
    };
    // The first refused value is 0x0AB4. The bytes 0B 00 and 00 0B would swap their results if the
    // high byte came first. The ten values take two bytes each, so the last one starts at 0x9C + 2
    // * 9 = 0xAE.
    static const Case cases[] = {
        {"0x0AB3 passes", 0x9C, 0xB3, 0x0A, true},
        {"0x0AB4 fails", 0x9C, 0xB4, 0x0A, false},
        {"bytes 0B 00 are 0x000B", 0x9C, 0x0B, 0x00, true},
        {"bytes 00 0B are 0x0B00", 0x9C, 0x00, 0x0B, false},
        {"last value 0x0AB4 fails", 0xAE, 0xB4, 0x0A, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CodeplugImage img = validImage();
        img[c.offset] = c.lo;
        img[c.offset + 1] = c.hi;
        EXPECT_EQ(ValidityTest(img), c.passes);
    }
}

TEST(CapCode, AddressWriteKeepsTheFlagBits) {
    struct Case {
        std::uint32_t address;
        std::array<std::uint8_t, 3> before, after;
    };
    // The 21 address bits fill two bytes and the top five bits of the third, above three flag
    // bits. Address 1 therefore sets bit 3 of the third byte: 0x07 | 0x08 = 0x0F. 2'097'151 is
    // 2^21 - 1, so it sets every address bit.
    static const Case cases[] = {
        {1, {0x00, 0x00, 0x07}, {0x00, 0x00, 0x0F}},
        {0, {0x00, 0x00, 0x07}, {0x00, 0x00, 0x07}},
        {2'097'151, {0x00, 0x00, 0x07}, {0xFF, 0xFF, 0xFF}},
        {2'097'151, {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xF8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        CodeplugImage img{};
        const int off = capCodeOffset(1, 2);
        for (int i = 0; i < 3; ++i) img[off + i] = c.before[static_cast<std::size_t>(i)];
        writeCapCodeAddress(img, 1, 2, c.address);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(img[off + i], c.after[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(readCapCode(img, 1, 2).address, c.address);
    }
}

TEST(CapCode, FlagToggleChangesOnlyBitZero) {
    CodeplugImage img{};
    writeCapCodeAddress(img, 2, 5, 12345);
    toggleCapCodeFlag(img, 2, 5);
    EXPECT_TRUE(readCapCode(img, 2, 5).disabled);
    EXPECT_EQ(readCapCode(img, 2, 5).address, 12345u);
    toggleCapCodeFlag(img, 2, 5);
    EXPECT_FALSE(readCapCode(img, 2, 5).disabled);
}

TEST(DisplayMode, SpreadsOverFourBitsAndTouchesNothingElse) {
    CodeplugImage img{};
    img.bytes.fill(0xA5);
    const CodeplugImage before = img;
    for (int m = 0; m < 16; ++m) {
        writeDisplayMode(img, m);
        EXPECT_EQ(readDisplayMode(img), m);
        for (int i = 0; i < kImageSize; ++i) {
            // The bits a mode may change in this byte. They are masked out on both sides, so a
            // change to any other bit of the image fails.
            const std::uint8_t allowed = i == 0xCF || i == 0xD0 || i == 0xD2 ? 0x40 : i == 0xD5 ? 0x80 : 0;
            EXPECT_EQ(img[i] & ~allowed, before[i] & ~allowed) << "byte " << i;
        }
    }
    // The round trip above would hold wherever the bits were kept, so fixed bytes are checked too:
    // mode 5, binary 0101, sets two of the four.
    CodeplugImage z{};
    writeDisplayMode(z, 5);
    EXPECT_EQ(z[0xCF], 0x00);
    EXPECT_EQ(z[0xD0], 0x40);
    EXPECT_EQ(z[0xD2], 0x00);
    EXPECT_EQ(z[0xD5], 0x80);
}

TEST(SerialNumber, KeepsTheTwoLowBits) {
    CodeplugImage img{};
    img[0xF3] = 0x03;
    writeSerialNumber(img, 2'097'151);
    EXPECT_EQ(readSerialNumber(img), 2'097'151u);
    EXPECT_EQ(img[0xF3] & 3, 3);
    // The serial number has 21 bits: six in 0xF3 above the two kept bits, eight in 0xF2 and seven
    // here, so the top bit stays clear.
    EXPECT_EQ(img[0xF1], 0x7F);
}

TEST(FrequencyN, KeepsTheTwoLowBitsOfTheThirdByte) {
    CodeplugImage img{};
    img[0x2D + 2] = 0x02;
    writeFrequencyN(img, 1, kMaxFrequencyN);
    EXPECT_EQ(readFrequencyN(img, 1), kMaxFrequencyN);
    EXPECT_EQ(img[0x2D + 2] & 3, 2);
    EXPECT_EQ(readFrequencyN(img, 0), 0u);
}

TEST(ImageCopies, ReadAndTakeOverCopyOnlyTheirBytes) {
    CodeplugImage working{}, received{};
    working.bytes.fill(0x11);
    received.bytes.fill(0x22);
    CodeplugImage w = working;
    acceptReadImage(w, received);
    // The two fills tell which image each byte came from. A read image replaces bytes 0x00 to
    // 0xFB; the take-over below copies just the serial number's three bytes and 0xCA.
    for (int i = 0; i < kImageSize; ++i) EXPECT_EQ(w[i], i <= 0xFB ? 0x22 : 0x11) << i;
    w = working;
    takeOverPagerBytes(w, received);
    for (int i = 0; i < kImageSize; ++i)
        EXPECT_EQ(w[i], (i >= 0xF1 && i <= 0xF3) || i == 0xCA ? 0x22 : 0x11) << i;
}

}  // namespace
