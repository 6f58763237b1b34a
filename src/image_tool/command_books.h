#pragma once
// The books of `write`, `read` and `verify`: the ledger the options name (none with
// --no-ledger), where each attempt goes with the image it gave the pager or got from it. Such an
// attempt belongs to no order; a series keeps its own (series_ledger.h).

#include <memory>
#include <optional>
#include <string>

#include "image_tool/link_run.h"
#include "ledger/ledger.h"

class CommandBooks {
  public:
    /// Opens the ledger the options name, for `command` of `imageFile` on the port of the
    /// switches. False, with the reason in *err and *code set, when it cannot: the pager is then
    /// not touched. With --no-ledger nothing is kept, and every record is a no-op.
    bool open(const CommandArgs& args, const std::string& command, const std::string& imageFile,
              const std::string& runId, int* code, std::string* err);

    /// One attempt of a write, with the image it sent once its write began.
    void recordWrite(const WriteAttemptEnd& end);
    /// One attempt of a read or a verify: the log's row of it, and the bytes the pager sent.
    void recordRead(const LogRow& row, const std::optional<CodeplugImage>& received);

    /// Why an attempt is not in the books; empty when every one is.
    const std::string& lost() const { return lost_; }

  private:
    void record(LedgerAttempt a);

    std::unique_ptr<Ledger> books_;
    LedgerBench bench_;
    std::string command_, imageFile_, lost_;
};
