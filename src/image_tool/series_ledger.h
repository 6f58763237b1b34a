#pragma once
// A series' books in the ledger: the order it belongs to, each pager's hand-out made durable
// after the read before write and before the write run (never inside a link budget), its
// settlement once the run is known to have ended, and every attempt with the image it gave.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "image_tool/link_run.h"
#include "image_tool/series_positions.h"
#include "ledger/ledger.h"

struct SeriesLedger {
    std::unique_ptr<Ledger> books;
    OrderState order;
    LedgerBench bench;
    std::string imageFile;
    std::optional<HandOut> pending;  ///< handed out to the attempt on the cable, not settled yet
    std::optional<HandOut> last;     ///< the last pager's hand-out: the cap codes it got
    /// The ledger could not be reached or refused to keep a record: the series stops before its
    /// next pager, with this reason.
    std::string lost;
    /// A hand-out that no pager could get (its cap code is held elsewhere): the series stops.
    std::string blocked;
};

/// Whether the options and the environment name a ledger (not --no-ledger); false, with the
/// message out and *code set, also for a value that names none.
bool wantsLedger(const CommandArgs& args, ToolContext& ctx, int* code);

/// Opens the ledger, imports the log of --resume into it, joins or creates the order of `plan`, settles the
/// runs of this bench that ended without a word, and names ledger and order on the first line. False, with
/// the message out and *code set, when it cannot.
bool openSeriesLedger(ToolContext& ctx, const CommandArgs& args, const OrderPlan& plan, LedgerBench bench,
                      SeriesLedger* l, int* code);

/// The order as it stands now, on every bench; false (l.lost set) when the ledger is out of reach.
bool refreshOrder(SeriesLedger& l);

/// The hand-out of the pager with `serial`: its position's cap codes go into *image and
/// *capCode (the first slot's, for the log). refused, with the reason, when the books say no
/// or cannot be kept (then l.lost is set too).
LinkOutcome handOutPager(ToolContext& ctx, SeriesLedger& l, const OrderPositions& positions,
                         std::uint32_t serial, bool again, bool force, CodeplugImage* image,
                         std::string* capCode, std::string* err);

/// After an attempt: its hand-out settled as the run ended (given back only when it ended before
/// the data phase), and the attempt recorded with the image it gave.
void recordSeriesAttempt(SeriesLedger& l, const WriteAttemptEnd& end);
