/*
 * Files a command's attempts in the ledger. open must come first: it picks the ledger and keeps
 * the command, image file and bench that record then stamps on an attempt. recordWrite and
 * recordRead fill in only what their kind of attempt knows. A record that fails shows in lost, not
 * in a return value.
 */
#include "image_tool/command_books.h"

#include "image_tool/ledger_choice.h"
#include "image_tool/tool_version.h"
#include "ledger/run_identity.h"

bool CommandBooks::open(const CommandArgs& args, const std::string& command, const std::string& imageFile,
                        const std::string& runId, int* code, std::string* err) {
    // toolLedgerLocation is not given the code, so its failure ends with the usage code set
    // beforehand.
    LedgerLocation where;
    *code = kExitUsage;
    if (!toolLedgerLocation(args, &where, err)) return false;
    if (where.kind == LedgerLocation::Kind::none) return true;
    books_ = openToolLedger(args, err, code);
    if (!books_) {
        *err += "; the command keeps its books there, so the pager was not touched";
        return false;
    }
    command_ = command;
    imageFile_ = imageFile;
    // portIndex counts from 0, so 0 gives LPT1.
    bench_ = thisBench("LPT" + std::to_string(args.link.portIndex + 1), runId, std::string(toolVersion()));
    return true;
}

void CommandBooks::record(LedgerAttempt a) {
    // The first failure ends the bookkeeping: lost_ keeps its reason and later attempts are not
    // sent.
    if (!books_ || !lost_.empty()) return;
    a.command = command_;
    a.imageFile = imageFile_;
    a.bench = bench_;
    std::string err;
    if (books_->recordAttempt(a, &err) != LedgerResult::ok)
        lost_ = "the ledger did not take the attempt: " + err;
}

void CommandBooks::recordWrite(const WriteAttemptEnd& end) {
    LedgerAttempt a;
    a.serial = end.serial;
    a.attempt = end.attempt;
    if (end.run.writeBegan) a.image.assign(end.run.written.bytes.begin(), end.run.written.bytes.end());
    a.result = linkResultWord(end.outcome);
    a.stage = end.run.stage;
    a.reason = end.error;
    a.backupFile = end.backup;
    record(std::move(a));
}

void CommandBooks::recordRead(const LogRow& row, const std::optional<CodeplugImage>& received) {
    LedgerAttempt a;
    if (received) a.serial = readSerialNumber(*received);
    if (received) a.image.assign(received->bytes.begin(), received->bytes.end());
    a.attempt = row.attempt;
    a.result = row.result;
    a.stage = row.stage;
    a.reason = row.reason;
    record(std::move(a));
}
