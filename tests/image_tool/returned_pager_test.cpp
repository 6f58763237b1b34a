// A pager returned with a broken image, on the real binary in real time: read --allow-invalid
// names its serial number, restore SERIAL puts back what it was given, and verify finds the
// settings of the order's image in it, with its own serial number.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/tool_commands.h"
#include "ledger/ledger_world.h"
#include "ledger/run_identity.h"

namespace {

/// The binary, run again while a busy machine makes its real-time link miss a budget.
ToolRun runPatiently(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    ToolRun r;
    for (int attempt = 0; attempt < 3; ++attempt) {
        r = runToolBinary(args, env);
        if (r.code != kExitNoAnswer) break;
    }
    return r;
}

TEST(RealTimeReturnedPagerBinary, ReadAllowInvalidThenRestoreThenVerifyGiveThePagerBackWithItsOwnSerial) {
    ToolFolder dir;
    const ScopedVariable home("HOME", dir.path(""));
    const ScopedVariable data("XDG_DATA_HOME", dir.path("data"));
    const ScopedVariable books("RV417K_LEDGER", dir.path("books.sqlite"));
    const std::vector<std::string> env{"RV417K_LPT1=sim:" + dir.path("pager.eeprom")};
    dir.writeImage("pager.eeprom", factoryPager(1'000'005));
    CodeplugImage order = dealerImage(500'017);
    writeSerialNumber(order, 123'456);  // the file's serial number, never the pager's
    order[kOffChecksum] = ImageChecksum(order);
    dir.writeImage("dealer.eeprom", order);

    ToolRun r = runPatiently({"write", dir.path("dealer.eeprom"), "/S3"}, env);
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const CodeplugImage given = dir.readImage("pager.eeprom");
    {
        // What the books say the pager got, as the write records it.
        std::string err;
        LedgerLocation where;
        where.kind = LedgerLocation::Kind::sqlite;
        where.target = dir.path("books.sqlite");
        const std::unique_ptr<Ledger> ledger = Ledger::open(where, &err, "test");
        ASSERT_NE(ledger, nullptr) << err;
        LedgerAttempt a;
        a.command = "write";
        a.serial = 1'000'005;
        a.image.assign(given.bytes.begin(), given.bytes.end());
        a.result = "written";
        a.bench = thisBench("LPT1", "run-0", "test");
        ASSERT_EQ(ledger->recordAttempt(a, &err), LedgerResult::ok) << err;
    }

    // Returned: a write broke off in the middle of the settings.
    CodeplugImage broken = given;
    for (int i = 0x40; i < 0xA0; ++i) broken[i] = 0x00;
    ASSERT_FALSE(passesValidityAndChecksum(broken));
    dir.writeImage("pager.eeprom", broken);

    r = runPatiently({"read", "--allow-invalid", "-o", dir.path("returned.eeprom"), "/S3"}, env);
    ASSERT_EQ(r.code, kExitInvalidImage) << r.err;
    EXPECT_EQ(dir.readImage("returned.eeprom"), broken);
    EXPECT_NE(r.err.find("serial number 1000005"), std::string::npos) << r.err;

    r = runPatiently({"restore", "1000005", "--backup-dir", dir.path("."), "/S3"}, env);
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(dir.readImage("pager.eeprom"), given) << "exactly the image it was given";

    r = runPatiently({"verify", dir.path("dealer.eeprom"), "/S3"}, env);
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.out.find("The pager, serial number 1000005, holds the settings of"), std::string::npos)
        << r.out;
}

}  // namespace
