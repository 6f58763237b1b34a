#pragma once
// The steps of a hand-out inside its transaction: what the books already say of the pager, the
// order's next free position for it, and the rows that hold the position and its cap codes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/ledger_sql.h"

/// The pager's hand-outs in the order, the latest first.
struct PagerInOrder {
    std::int64_t latestId = 0;  ///< 0: none
    std::optional<std::string> latestHow;
    bool latestAgain = false, latestForced = false;
    std::int64_t latestSequence = 0;
    bool written = false;  ///< some hand-out of it in the order was written
    std::string writtenTime, writtenBench;
};

Step readPagerInOrder(Database& db, std::int64_t orderId, std::uint32_t serial, PagerInOrder* out,
                      std::string* err);
/// The order and time this pager was last written in another order; empty when never.
Step readLastOtherOrder(Database& db, std::int64_t orderId, std::uint32_t serial, HandOut* out,
                        std::string* err);

/// The position chosen: a given-back one (takesBack its hand-out) or a fresh one (0).
struct Position {
    std::int64_t sequence = 0;
    std::int64_t takesBack = 0;
};
/// Given-back positions first, then the lowest fresh one that fits; refused when none is left.
Step choosePosition(Database& db, std::int64_t orderId, const HandOutRequest& request, Position* out,
                    std::string* err);

/// The cap codes of a hand-out, in slot order.
DbError readCodes(Database& db, std::int64_t handOutId, std::vector<SlotCode>* codes, std::string* err);

/// Inserts the hand-out and its cap codes; refused, naming the holder, when a code is issued
/// already (unless the request forces it); again when another process took the position first.
Step insertHandOut(Database& db, std::int64_t orderId, const HandOutRequest& request, const Position& at,
                   HandOut* out, std::string* err);
