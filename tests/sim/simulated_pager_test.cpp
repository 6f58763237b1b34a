/*
 * Tests the simulated pager at two levels: directly, by setting the PC line at times in
 * nanoseconds, and through readPager and writePager over a simulated port. The transfer tests look
 * at the pager's counters and EEPROM, the file tests at the bytes on disk afterwards. A finished
 * read leaves the link in readAccepted, so the tests put link.state back to idle by hand before
 * they start another transfer. Only a complete write with a good checksum may change what the
 * pager keeps.
 */
#include "sim/simulated_pager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "codeplug/codeplug_image.h"
#include "link/read_protocol.h"
#include "link/write_protocol.h"
#include "sim/factory_eeprom.h"
#include "sim/pager_file.h"
#include "support/pager_app.h"
#include "support/scratch_folder.h"

namespace {

// Reads the raw bytes without the pager's own loader, so the check does not depend on the code
// under test. The array starts zeroed, and a missing file therefore compares as all zeros.
PagerEeprom readFile(const std::filesystem::path& p) {
    PagerEeprom e{};
    std::ifstream in(p, std::ios::binary);
    in.read(reinterpret_cast<char*>(e.data()), e.size());
    return e;
}

TEST(SimulatedPager, LeavesTheFactoryWithAnImageThatPassesTheTests) {
    const CodeplugImage img = asImage(factoryEeprom());
    EXPECT_TRUE(ValidityTest(img));
    EXPECT_EQ(ImageChecksum(img), img[0xFF]);
    EXPECT_EQ(readSerialNumber(img), 123456u);
}

TEST(SimulatedPager, IdlesWithItsLineHighAndStaysLowWithNoAnswer) {
    SimulatedPager idle, dead(PagerFault::noAnswer);
    EXPECT_TRUE(idle.pagerLine(0));
    EXPECT_TRUE(idle.pagerLine(1'000'000'000));
    EXPECT_FALSE(dead.pagerLine(0));
    // Raising the PC line would be the start of an exchange; the dead pager must not react to it
    // even 100 ms later.
    dead.pcLine(10, true);
    EXPECT_FALSE(dead.pagerLine(100'000'000));
}

TEST(SimulatedPager, TellsAReadFromAWriteByThePcLineAtTheThirdPulse) {
    PagerApp t;
    t.start();
    readPager(*t);
    EXPECT_EQ(t.pager().completedReads(), 1);
    EXPECT_EQ(t.pager().completedWrites(), 0);
    t->link.state = LinkState::idle;
    writePager(*t);
    // The counters add up over the pager's life, so an unchanged read count shows that the write
    // was not taken for a second read.
    EXPECT_EQ(t.pager().completedReads(), 1);
    EXPECT_EQ(t.pager().completedWrites(), 1);
    EXPECT_EQ(t.pager().phase(), SimulatedPager::Phase::idle);
}

TEST(SimulatedPager, PacesAWriteWithLongerPulsesAfterEveryEighthBit) {
    PagerApp t;
    // Room for every edge of the transfer: 2053 falls and about as many rises come to some 4100.
    // Recording begins before start so that the Connect pulse is included.
    t.pager().recordHistory(8192);
    t.start();
    t->link.state = LinkState::idle;
    writePager(*t);
    ASSERT_EQ(t->link.state, LinkState::idle);
    // The acknowledge pulses start with a falling edge of the pager's line; after the
    // handshake's three control pulses come 2048 data pulses and the check pulse.
    std::vector<std::int64_t> falls;
    for (const PagerEdge& e : t.pager().lineChanges())
        if (!e.high) falls.push_back(e.t);
    ASSERT_EQ(falls.size(), 1u + 3u + 2048u + 1u);  // Connect, three control pulses, bits, check
    // falls[4] is the first data pulse, after Connect and three control pulses. So gap1 lies
    // between bits 1 and 2 and gap8 between bits 8 and 9; the delays common to both cancel, and
    // the extra time per byte remains.
    const std::int64_t gap1 = falls[5] - falls[4], gap8 = falls[12] - falls[11];
    EXPECT_EQ(gap8 - gap1, t.pager().timing.byteExtra);
}

/// A cable that inverts the PC line on one write of the data register.
struct NoisyCable : PortLines {
    SimPortLines inner;
    int writes = 0, flip;
    NoisyCable(LinkClock* clock, int flipWrite) : inner(clock, PagerFault::none, 0, ""), flip(flipWrite) {}
    bool claim(std::string* err) override {
        // Counting starts anew with each claim, so flip is a position within one transfer and not
        // within the program run.
        writes = 0;
        return inner.claim(err);
    }
    bool release(std::string* err) override { return inner.release(err); }
    // The count goes up before the comparison, which makes flip count from 1. Only bit 1, the PC
    // line, is inverted.
    void writeData(std::uint8_t v) override { inner.writeData(++writes == flip ? v ^ 0x02 : v); }
    std::uint8_t readStatus() override { return inner.readStatus(); }
};

TEST(SimulatedPager, ChecksTheChecksumBeforeItKeepsAWrite) {
    // Seven writes of the handshake, then one per data bit: the 21st bit arrives inverted.
    PagerApp t;
    // Write 28 carries bit 21, the fifth bit sent of the third byte. The app owns the cable; the
    // pointer is kept only to look at the pager inside it.
    auto* cable = t.putLines(0, std::make_unique<NoisyCable>(&t.clock, 7 + 21), 0x0378);
    t.start();
    t->working[0x10] ^= 0x01;
    t->link.state = LinkState::idle;
    writePager(*t);
    EXPECT_EQ(t->link.state, LinkState::failed);
    EXPECT_EQ(t.rowText(1, 64, 16), "   Write-CheckB ");
    EXPECT_EQ(cable->inner.pager().eeprom, factoryEeprom());
    EXPECT_EQ(cable->inner.pager().completedWrites(), 0);
}

TEST(SimulatedPager, StoresItsFileAtomicallyAfterACompleteWriteOnly) {
    const ScratchFolder folder{ScratchFolder::Place::aside};
    const std::filesystem::path file = folder.path("pager.eeprom");
    for (PagerFault fault : {PagerFault::none, PagerFault::noRetain, PagerFault::stopAck}) {
        SCOPED_TRACE(static_cast<int>(fault));
        // Each fault starts without a file, so the factory contents checked below were created in
        // this round.
        std::filesystem::remove(file);
        TestApp t;
        PortTable ports;
        auto lines = std::make_unique<SimPortLines>(&t.clock, fault, 40, file.string());
        ports.ports[0] = PortEntry{.address = 0x0378, .lines = std::move(lines), .name = "sim"};
        t->platform.ports = &ports;
        t.start();
        ASSERT_TRUE(std::filesystem::exists(file));  // created at the first claim
        EXPECT_EQ(readFile(file), factoryEeprom());
        t->working[0x10] ^= 0x01;
        t->link.state = LinkState::idle;
        writePager(*t);
        if (fault == PagerFault::none) {
            EXPECT_EQ(asImage(readFile(file)), t->working);
        } else {
            // A pager that keeps nothing and one that stops answering midway must both leave the
            // stored bytes as they were.
            EXPECT_EQ(readFile(file), factoryEeprom());
        }
        EXPECT_EQ(std::filesystem::file_size(file), 256u);
        int entries = 0;
        for (auto& e : std::filesystem::directory_iterator(file.parent_path()))
            entries += e.path() == file ? 0 : 1;
        EXPECT_EQ(entries, 0);  // no temporary file left behind
    }
}

TEST(SimulatedPager, ReadsAFileChangedBetweenRuns) {
    const ScratchFolder folder{ScratchFolder::Place::aside};
    const std::filesystem::path file = folder.path("changed.eeprom");
    TestApp t;
    PortTable ports;
    ports.ports[0] =
        PortEntry{.address = 0x0378,
                  .lines = std::make_unique<SimPortLines>(&t.clock, PagerFault::none, 0, file.string()),
                  .name = "sim"};
    t->platform.ports = &ports;
    t.start();
    CodeplugImage img = asImage(factoryEeprom());
    writeSerialNumber(img, 424242);
    // Taken last, after the serial number is in place, so that the image is consistent when it is
    // read.
    img[0xFF] = ImageChecksum(img);
    std::string err;
    ASSERT_TRUE(storePagerFile(file.string(), img.bytes, &err)) << err;
    // The file was replaced after start-up, so the read gets the new number only if the pager
    // loads its file again for this transfer.
    readPager(*t);
    EXPECT_EQ(readSerialNumber(t->working), 424242u);
}

}  // namespace

namespace {

TEST(SimulatedPager, MissesEdgesThatComeFasterThanItCanAnswer) {
    // A PC that toggles its line every nanosecond in the data phase of a read: the pager
    // keeps up with what it can and stays sound.
    PagerApp t;
    t.start();
    readPager(*t);  // a normal read first, to see the pager recover afterwards
    SimulatedPager& p = t.pager();
    // One second after the earlier read, the pager has had time to return to idle.
    std::int64_t now = t.clock.time + 1'000'000'000;
    p.pcLine(now, true);
    p.pcLine(now += 3'000'000, false);
    p.pcLine(now += 100'000, true);
    p.pcLine(now += 100'000, false);
    // A thousand edges within one microsecond; the last one, i = 999, leaves the line low.
    for (int i = 0; i < 1000; ++i) p.pcLine(++now, i % 2 == 0);
    EXPECT_TRUE(p.pagerLine(now + 1'000'000'000));  // back to idle after the watchdog
    // The clock must pass the times handed to the pager directly, or the next read would drive it
    // with times that lie in its past.
    t.clock.time = now + 2'000'000'000;
    t->link.state = LinkState::idle;
    readPager(*t);
    EXPECT_EQ(t->link.state, LinkState::readAccepted);
}

}  // namespace
