/*
 * Opens a ledger in a scratch folder and drives it through the steps that tests share. An order
 * from steppedOrder goes into requestFor, whose request is then handed out or refused, and the
 * hand-out can be settled. Steps that reach books_ need start to have opened it first. An
 * unexpected result is reported as a gtest expectation inside the helper, which still returns to
 * its caller.
 */
#include "ledger/ledger_world.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "ledger/run_identity.h"

ScopedVariable::ScopedVariable(const char* name, const std::string& value) : name_(name) {
    // Copied before setenv, which may invalidate getenv's pointer. An unset variable leaves
    // former_ empty, so the destructor unsets it again instead of leaving an empty value.
    if (const char* was = std::getenv(name)) former_ = was;
    setenv(name, value.c_str(), 1);
}

ScopedVariable::~ScopedVariable() {
    if (former_) {
        setenv(name_.c_str(), former_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

bool LedgerWorld::start(const LedgerBackend& backend, std::string* skipped) {
    // Both variables are set before the backend and the ledger are touched, so that paths derived
    // from them fall inside the scratch folder.
    data_ = std::make_unique<ScopedVariable>("XDG_DATA_HOME", folder_.path("data"));
    home_ = std::make_unique<ScopedVariable>("HOME", folder_.path());
    if (!backend.fresh(folder_.path(), &where_, skipped)) return false;
    std::string err;
    books_ = Ledger::open(where_, &err, "test");
    EXPECT_NE(books_, nullptr) << err;
    bench_ = thisBench("LPT1", "run-1", "test");
    return true;
}

std::unique_ptr<Ledger> LedgerWorld::openAgain() {
    std::string err;
    auto again = Ledger::open(where_, &err, "test");
    EXPECT_NE(again, nullptr) << err;
    return again;
}

OrderState LedgerWorld::steppedOrder(const std::string& name, std::uint32_t start, std::uint32_t step) {
    OrderPlan plan;
    plan.name = name;
    plan.slots = {StepSlot{0, 0, start}};
    plan.step = step;
    plan.size = 40;
    plan.imageSha256 = "image-of-" + name;
    OrderState order;
    std::string err;
    EXPECT_EQ(books_->joinOrder(plan, &order, &err), LedgerResult::ok) << err;
    return order;
}

HandOutRequest LedgerWorld::requestFor(std::uint32_t serial, const OrderState& order) const {
    HandOutRequest r;
    r.serial = serial;
    r.bench = bench_;
    // codesOf outlives this call, so it captures copies and not a reference to the order.
    const std::vector<StepSlot> slots = order.slots;
    const std::uint32_t step = order.step;
    r.codesOf = [slots, step](std::int64_t sequence) {
        std::vector<SlotCode> codes;
        for (const StepSlot& s : slots) {
            // With start 500000 and step 2, sequence 3 gives 500006.
            codes.push_back(SlotCode{s.map, s.slot, s.start + static_cast<std::uint32_t>(sequence) * step});
        }
        return codes;
    };
    return r;
}

HandOut LedgerWorld::handOut(const OrderState& order, std::uint32_t serial) {
    HandOut h;
    std::string err;
    EXPECT_EQ(books_->handOut(order.id, requestFor(serial, order), &h, &err), LedgerResult::ok) << err;
    return h;
}

std::string LedgerWorld::refusedHandOut(const OrderState& order, const HandOutRequest& request) {
    HandOut h;
    std::string err;
    EXPECT_EQ(books_->handOut(order.id, request, &h, &err), LedgerResult::refused) << "handed out " << h.id;
    return err;
}

void LedgerWorld::settle(const HandOut& h, Settlement how) {
    std::string err;
    EXPECT_EQ(books_->settle(h.id, how, &err), LedgerResult::ok) << err;
}

LedgerBench LedgerWorld::deadBench(const std::string& port) const {
    LedgerBench b = bench_;
    b.port = port;
    // Above the kernel's largest PID (4194304): no process has it.
    b.pid = 4194305 + 17;
    b.pidStart = "1234";
    return b;
}

// Gives 0 unless there is exactly one code.
std::uint32_t codeOf(const HandOut& h) {
    return h.codes.size() == 1 ? h.codes[0].code : 0;
}
