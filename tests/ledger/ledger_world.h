#pragma once
// A fresh ledger for one test: its own scratch folder and XDG_DATA_HOME, a ledger of the
// backend opened in it, and the small steps the ledger's cases are written in.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/ledger_backends.h"
#include "support/scratch_folder.h"

/// Sets an environment variable for a scope, and puts back what was there.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    std::string name_;
    std::optional<std::string> former_;
};

/// The books of one test, and the steps its cases are written in.
class LedgerWorld {
  public:
    /// Opens a fresh ledger of the backend; false, with the reason, when it cannot be tried.
    bool start(const LedgerBackend& backend, std::string* skipped);

    /// Another connection to the same books: another process or bench.
    std::unique_ptr<Ledger> openAgain();
    /// An order stepping 1:A1 from `start` by `step`, made (or joined) with a fresh image hash.
    OrderState steppedOrder(const std::string& name, std::uint32_t start, std::uint32_t step = 1);
    /// A request for the pager on the bench, whose cap codes are those of the order's stepping.
    HandOutRequest requestFor(std::uint32_t serial, const OrderState& order) const;
    /// A hand-out that must succeed.
    HandOut handOut(const OrderState& order, std::uint32_t serial);
    /// A hand-out that the ledger must refuse; its message.
    std::string refusedHandOut(const OrderState& order, const HandOutRequest& request);
    void settle(const HandOut& h, Settlement how);
    /// A bench whose run is over: a PID that no process has.
    LedgerBench deadBench(const std::string& port) const;
    Ledger& books() { return *books_; }
    const LedgerLocation& where() const { return where_; }

    ScratchFolder folder_{ScratchFolder::Place::aside};
    std::unique_ptr<ScopedVariable> data_, home_;
    LedgerLocation where_;
    std::unique_ptr<Ledger> books_;
    LedgerBench bench_;
};

/// The one cap code of a hand-out of a one-slot order.
std::uint32_t codeOf(const HandOut& h);
