// Any 256 bytes: the checksum counts bytes 0x00..0xFE once each and not itself, the validity
// test looks at its own bytes only and agrees with the image tool's list of broken conditions,
// and a read takes an image that passes the test and holds its own checksum.
//
// Input: the image; a shorter input is padded with zeros, bytes past 256 are ignored.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "codeplug/codeplug_image.h"
#include "codeplug/default_image.h"
#include "fuzz_support.h"
#include "settings/image_report.h"

namespace {

// The bytes the validity test reads.
constexpr std::array<bool, kImageSize> kTested = [] {
    std::array<bool, kImageSize> t{};
    for (const FixedBits& f : kFixedBits) t[static_cast<std::size_t>(f.offset)] = true;
    for (int i = 0; i < kPowerOnTextLength; ++i) t[static_cast<std::size_t>(kOffPowerOnText + i)] = true;
    for (int i = 0; i < 2 * kRangeValueCount; ++i) t[static_cast<std::size_t>(kOffRangeValues + i)] = true;
    return t;
}();

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The images of the tests: zeros, ones, a ramp, the default image, and the default image
    // with each broken condition of the validity test cases.
    std::vector<std::string> seeds;
    const auto add = [&](const CodeplugImage& img) {
        seeds.emplace_back(img.bytes.begin(), img.bytes.end());
    };
    CodeplugImage img{};
    add(img);
    img.bytes.fill(0xFF);
    add(img);
    for (int i = 0; i < kImageSize; ++i) img[i] = static_cast<std::uint8_t>(i);
    add(img);
    add(defaultImage());
    const struct {
        int offset;
        std::uint8_t value;
    } kBroken[] = {{0x8B, 0xFE}, {0x87, 0x21}, {0x88, 0x41}, {0x89, 0x45}, {0x8A, 0x3E}, {0x8C, 0xCF},
                   {0x8D, 0x21}, {0x8E, 0x1F}, {0x90, 0x80}, {0x9C, 0xB4}, {0x9D, 0x0A}, {0xAF, 0x0B}};
    for (const auto& b : kBroken) {
        img = defaultImage();
        img[b.offset] = b.value;
        add(img);
    }
    writeSeedsIfAsked(*argc, *argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CodeplugImage img{};
    std::memcpy(img.bytes.data(), data, std::min<std::size_t>(size, kImageSize));
    const std::uint8_t sum = ImageChecksum(img);
    const bool valid = ValidityTest(img);

    CodeplugImage other = img;
    other[kOffChecksum] = static_cast<std::uint8_t>(~img[kOffChecksum]);
    FUZZ_CHECK(ImageChecksum(other) == sum, "the checksum counts its own byte");
    FUZZ_CHECK(ValidityTest(other) == valid, "the validity test reads the checksum");
    // One more at any of the counted bytes is one more in the checksum.
    for (std::size_t k = 0; k < 8 && k < size; ++k) {
        const int at = data[k] % kOffChecksum;
        other = img;
        ++other[at];
        FUZZ_CHECK(ImageChecksum(other) == static_cast<std::uint8_t>(sum + 1), "byte " + std::to_string(at));
    }
    other = img;
    for (int i = 0; i < kImageSize; ++i)
        if (!kTested[static_cast<std::size_t>(i)]) other[i] = static_cast<std::uint8_t>(~other[i]);
    FUZZ_CHECK(ValidityTest(other) == valid, "the validity test reads a byte outside its own");

    FUZZ_CHECK(validityFailures(img).empty() == valid, "the tool's list of broken conditions disagrees");
    FUZZ_CHECK(passesValidityAndChecksum(img) == (valid && img[kOffChecksum] == sum), "what a read takes");
    FUZZ_CHECK(!verdictText(img).empty());
    return 0;
}
