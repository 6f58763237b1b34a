// SHA-256 against digests that `sha256sum` gives: the published test messages and the lengths
// around a block's end, where the padding either fits or takes a block of its own.

#include "image_tool/sha256.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The length comes from the view and not from a closing zero, so an empty message and one with
// zero bytes inside are hashed at their full size.
std::string digestOf(std::string_view s) {
    return sha256Hex({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

TEST(Sha256, KnownDigests) {
    // An empty message is still one block, made of padding and a length of 0.
    EXPECT_EQ(digestOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digestOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length no longer fits the first block.
    EXPECT_EQ(digestOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// Padding takes at least 9 bytes, a marker and an 8-byte length, and fills up to a multiple of 64.
// So 55 + 9 = 64 stays in one block, 63 and 64 need a second, and 119 + 9 = 128 just fills two.
TEST(Sha256, DigestsOfEveryPaddingCaseAndOfManyBlocks) {
    std::string everyByte;
    // The counter is an int because an unsigned char would never reach 256. Where char is signed,
    // values from 128 up become negative, and the digest comes out right only if they are read as
    // unsigned bytes.
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    const struct {
        const char* label;
        std::string message;
        const char* digest;
    } kCases[] = {
        {"55 bytes: the padding and the length just fit", std::string(55, 'a'),
         "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {"63 bytes", std::string(63, 'a'),
         "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {"64 bytes: one whole block, the padding in the next", std::string(64, 'a'),
         "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"119 bytes: the second block only just holds the length", std::string(119, 'a'),
         "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {"112 bytes of the published two-block message",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmno"
         "pqrs"
         "tnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"an image's size, every byte value once (the high bit set)", everyByte,
         "40aff2e9d2d8922e47afd4648e6967497158785fbd1da870e7110266bf944880"},
        {"a million bytes: a length past 16 bits", std::string(1'000'000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : kCases) {
        // The label names the case that failed, as the digests alone would not tell.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(digestOf(c.message), c.digest);
    }
}

}  // namespace
