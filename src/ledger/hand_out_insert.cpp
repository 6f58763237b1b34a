// The rows of a new hand-out: the position, then each cap code under the ledger's unique index.

#include <algorithm>

#include "ledger/hand_out_steps.h"
#include "ledger/ledger_words.h"

namespace {

struct CodeRow {
    SlotCode code;
    std::int64_t takesBack = 0;
    bool forced = false;
};

/// Who holds the code under the index's key: "pager 1000005 in order ward-7"; empty: no one.
Step holderOf(Database& db, const CodeRow& row, std::string* who, std::string* err) {
    std::vector<DbRow> rows;
    const DbError e =
        query(db,
              std::string("SELECT h.serial, o.name, ") + kLatestHow +
                  " FROM issued_codes c JOIN hand_outs h ON h.id = c.hand_out_id JOIN orders o ON "
                  "o.id = h.order_id WHERE c.code = $1 AND c.takes_back = $2 AND c.forced = 0",
              {std::int64_t{row.code.code}, row.takesBack}, &rows, err);
    if (e != DbError::none) return stepOf(e);
    who->clear();
    if (!rows.empty()) {
        *who = "pager " + ledgerSerialText(static_cast<std::uint32_t>(intOf(rows[0][0]))) + " in order " +
               textOf(rows[0][1]);
        if (textOf(rows[0][2]) == "given back") *who += " (given back to that order)";
    }
    return Step::done;
}

/// The cap codes of the position; a code the position's given-back hand-out held is taken back
/// from it, any other is new to the ledger and must not be held by anyone.
Step planCodes(Database& db, const HandOutRequest& request, const Position& at, std::vector<CodeRow>* out,
               std::string* err) {
    std::vector<SlotCode> earlier;
    if (at.takesBack != 0) {
        if (const DbError e = readCodes(db, at.takesBack, &earlier, err); e != DbError::none)
            return stepOf(e);
    }
    out->clear();
    for (const SlotCode& code : request.codesOf ? request.codesOf(at.sequence) : std::vector<SlotCode>{}) {
        CodeRow row{code, std::find(earlier.begin(), earlier.end(), code) != earlier.end() ? at.takesBack : 0,
                    false};
        std::string who;
        if (const Step s = holderOf(db, row, &who, err); s != Step::done) return s;
        if (!who.empty() && !request.force) {
            *err = "cap code " + ledgerCodeText(code.code) + " of slot " +
                   ledgerSlotName(code.map, code.slot) + " is issued already: " + who +
                   " has it (--force hands it out again, marked in the report)";
            return Step::refused;
        }
        row.forced = !who.empty();
        out->push_back(row);
    }
    return Step::done;
}

/// A unique index said no: another process took the position or the code first.
Step raceOr(DbError e) {
    return e == DbError::uniqueViolation ? Step::again : stepOf(e);
}

}  // namespace

Step insertHandOut(Database& db, std::int64_t orderId, const HandOutRequest& request, const Position& at,
                   HandOut* out, std::string* err) {
    // The position first: a process that lost the race for it is told so here (and waits for the
    // winner's commit on PostgreSQL), so that a code found held below is held for good.
    const LedgerBench& b = request.bench;
    std::vector<DbRow> rows;
    DbError e = query(
        db,
        "INSERT INTO hand_outs (order_id, sequence, takes_back, serial, again, force_given, time, host, "
        "port, run_id, pid, pid_start, tool_version) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, "
        "$10, $11, $12, $13) RETURNING id",
        {orderId, at.sequence, at.takesBack, std::int64_t{request.serial}, std::int64_t{out->again},
         std::int64_t{request.force}, ledgerTimeNow(), b.host, b.port, b.runId, b.pid, b.pidStart,
         b.toolVersion},
        &rows, err);
    if (e != DbError::none) return raceOr(e);
    out->id = intOf(rows.at(0).at(0));
    out->sequence = at.sequence;
    std::vector<CodeRow> codes;
    if (const Step s = planCodes(db, request, at, &codes, err); s != Step::done) return s;
    out->forced = std::any_of(codes.begin(), codes.end(), [](const CodeRow& c) { return c.forced; });
    out->codes.clear();
    for (const CodeRow& c : codes) {
        e = query(
            db,
            "INSERT INTO issued_codes (hand_out_id, map, slot, code, takes_back, forced) VALUES ($1, $2, $3, "
            "$4, $5, $6)",
            {out->id, std::int64_t{c.code.map}, std::int64_t{c.code.slot}, std::int64_t{c.code.code},
             c.takesBack, std::int64_t{c.forced}},
            nullptr, err);
        if (e != DbError::none) return raceOr(e);
        out->codes.push_back(c.code);
    }
    std::sort(out->codes.begin(), out->codes.end(), [](const SlotCode& a, const SlotCode& b) {
        return a.map != b.map ? a.map < b.map : a.slot < b.slot;
    });
    return Step::done;
}
