#pragma once
// The books of a depot: orders, the cap codes (or rows of a list) each order hands out, every
// attempt at a pager with the 256 bytes it was given, and the bench and time of each. One store
// for every bench: a SQLite file on one PC, or one PostgreSQL database for several. The rules
// that keep a cap code on one pager only are the database's own (unique constraints), so that
// they hold across benches, processes and days; every command but `ledger init` only reads and
// adds rows (a settlement or a release is a row of its own, never an update).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ledger/database.h"

/// Where the books are kept, as chosen from --ledger, --no-ledger and the environment.
struct LedgerLocation {
    enum class Kind : std::uint8_t { none, sqlite, postgresql };
    Kind kind = Kind::none;
    std::string target;  ///< the SQLite file, or the libpq connection string (never with a password)
    std::string shown;   ///< how the tool names it on its first line
};

/// The variables the choice reads; tests give their own.
using LedgerEnvironment = std::function<const char*(const char* name)>;

/// --ledger VALUE (a file, or postgresql://... / postgres://... / a libpq "key=value" string with
/// host or service), else RV417K_LEDGER, else $XDG_DATA_HOME/rv417k/ledger.sqlite
/// (~/.local/share/rv417k/). --no-ledger: Kind::none. False, with the reason: an empty value, a
/// password in the value (it belongs in ~/.pgpass), no HOME to put the default under.
bool chooseLedger(const std::optional<std::string>& option, bool noLedger, const LedgerEnvironment& env,
                  LedgerLocation* out, std::string* err);

/// The bench an attempt was made on, and the run it belongs to.
struct LedgerBench {
    std::string host;      ///< gethostname()
    std::string port;      ///< "LPT1"
    std::string runId;     ///< as the CSV log's run_id
    std::int64_t pid = 0;  ///< with the process's start time: whether the run is still alive
    std::string pidStart;  ///< field 22 of /proc/PID/stat
    std::string toolVersion;
};

/// One stepped slot of an order: map 0..2, slot 0..5, and the cap code its first pager gets.
struct StepSlot {
    int map = 0, slot = 0;
    std::uint32_t start = 0;
    bool operator==(const StepSlot&) const = default;
};

/// What a series asks of its order; a later series joins an order and must agree with it.
struct OrderPlan {
    std::string name;  ///< empty: an order of its own, named by the ledger
    std::vector<StepSlot> slots;
    std::uint32_t step = 1;
    int size = 0;  ///< the --count of its first series; 0: open-ended
    std::string imageSha256;
    std::string listSha256;  ///< of a row list's file; empty for a stepped order
    int listRows = 0;
};

struct OrderState {
    std::int64_t id = 0;
    std::string name;
    std::vector<StepSlot> slots;
    std::uint32_t step = 1;
    int size = 0;
    std::string imageSha256, listSha256;
    int listRows = 0;
    bool created = false;  ///< this call made the order
    int programmed = 0;    ///< pagers written in the order, on every bench
    int issued = 0;        ///< hand-outs that count as issued (written, or begun and not given back)
};

/// A cap code of a slot, as the books keep it.
struct SlotCode {
    int map = 0, slot = 0;
    std::uint32_t code = 0;
    bool operator==(const SlotCode&) const = default;
};

/// What one pager is handed before its write run: the order's next free position (a row of
/// the list, or the n-th step of every slot) and its cap codes.
struct HandOut {
    std::int64_t id = 0;
    std::int64_t sequence = 0;  ///< 0-based: the step, or the list's row (data row sequence + 1)
    std::vector<SlotCode> codes;
    bool retry = false;   ///< the same pager's earlier hand-out, whose write began and failed
    bool again = false;   ///< the pager was programmed in this order before (--again)
    bool forced = false;  ///< --force: a cap code the ledger holds as issued, handed out again
    /// The order and time this pager was last programmed in, when another order: to be named.
    std::string lastOrder, lastTime;
};

struct HandOutRequest {
    std::uint32_t serial = 0;
    LedgerBench bench;
    bool again = false, force = false;
    /// The cap codes of position `sequence`, computed by the caller (the F3 rule of stepping,
    /// or a row's columns); only these are held unique across the ledger.
    std::function<std::vector<SlotCode>(std::int64_t sequence)> codesOf;
    /// Whether position `sequence` may go to this pager (a list row bound to another serial
    /// number may not); null: any.
    std::function<bool(std::int64_t sequence)> fits;
    std::int64_t limit = -1;  ///< positions in all (a list's rows); -1: no end
};

/// How a hand-out ended. Only `givenBack` frees its cap codes for the order's next pager.
enum class Settlement : std::uint8_t {
    written,    ///< written and read back the same
    failed,     ///< the write's data phase began and the pager did not take or give back the image
    differs,    ///< read back otherwise
    givenBack,  ///< the run ended before its data phase: the pager cannot hold the cap code
    unknown,    ///< its run ended without a word (killed, a power cut); the pager may hold it
};

/// One attempt at a pager by any command, with the image it was given (or read from it).
struct LedgerAttempt {
    std::string command;  ///< series, write, read, verify, restore
    std::int64_t handOutId = 0;
    std::int64_t orderId = 0;
    std::optional<std::uint32_t> serial;
    int attempt = 1;
    std::vector<std::uint8_t> image;  ///< 256 bytes, or empty when the link gave none
    std::string imageFile;
    std::string result;  ///< as the CSV log's result column
    std::string stage, reason, backupFile;
    LedgerBench bench;
    /// Read back only (attempts()): when it was recorded, and its hand-out's cap codes.
    std::string time;
    std::vector<SlotCode> codes;
};

/// What the books say of one pager, for restore and report.
struct PagerRecord {
    std::uint32_t serial = 0;
    std::string order, time, result, bench;
    std::vector<std::uint8_t> image;  ///< the last image it was given
    std::vector<SlotCode> codes;
    bool programmedTwice = false, sharesCapCode = false, failedAfterWriteBegan = false, forced = false;
};

/// A hand-out with no settlement whose run is not known to be alive (ledger status).
struct OpenHandOut {
    std::int64_t id = 0;
    std::string order, time, host, port, runId;
    std::optional<std::uint32_t> serial;
    std::vector<SlotCode> codes;
    bool runAlive = false;  ///< same host and the process still there
};

enum class LedgerResult : std::uint8_t {
    ok,
    refused,      ///< a rule of the books says no; the message says which and what to do
    unreachable,  ///< the books cannot be kept now: a series stops before its next pager
    failed,
};

/// A hand-out the books learn of afterwards, from a log written without them.
struct PastHandOut {
    std::int64_t sequence = 0;  ///< its position in the order
    std::uint32_t serial = 0;
    std::vector<SlotCode> codes;
    Settlement how = Settlement::written;
    std::string time;  ///< when it was, as the log says
    LedgerBench bench;
};

class Ledger {
  public:
    /// Opens the books: creates the schema in a new file (or database) and migrates an older
    /// one; refuses a newer version, a SQLite file on NFS or CIFS (pointing to PostgreSQL).
    /// toolVersion goes into the schema's version table when this call creates or migrates it.
    static std::unique_ptr<Ledger> open(const LedgerLocation& where, std::string* err,
                                        const std::string& toolVersion = {});
    /// `ledger init`: creates or migrates the schema, one at a time.
    static LedgerResult init(const LedgerLocation& where, std::string* err,
                             const std::string& toolVersion = {});

    /// The schema version this build writes.
    static int schemaVersion();

    explicit Ledger(std::unique_ptr<Database> db);
    const std::string& shown() const { return shown_; }
    Database& database() { return *db_; }

    /// Creates the order, or joins it and checks that the plan agrees (start, step, slots,
    /// image, list); refused with what the order holds when not.
    LedgerResult joinOrder(const OrderPlan& plan, OrderState* out, std::string* err);
    /// The order as it stands now (the prompt's "Pager 12 of 40").
    LedgerResult orderState(std::int64_t orderId, OrderState* out, std::string* err);
    /// Settles, as Settlement::unknown, the open hand-outs of this bench (host and port) in the
    /// order whose runs are gone: a series that carries on where one was killed.
    LedgerResult settleDeadRuns(std::int64_t orderId, const LedgerBench& bench, std::string* err);

    /// In one durable transaction, before the pager's write run begins: the same pager's failed
    /// hand-out again, or else the order's next free position that fits it. Refused: the pager
    /// was programmed in this order (unless again), a cap code is issued already (unless force;
    /// the message names the pager and order that have it), the list is done.
    LedgerResult handOut(std::int64_t orderId, const HandOutRequest& request, HandOut* out, std::string* err);
    LedgerResult settle(std::int64_t handOutId, Settlement how, std::string* err);
    /// Every command's attempts, durable at return.
    LedgerResult recordAttempt(const LedgerAttempt& attempt, std::string* err);

    /// Records a past hand-out at its position of the order, settled as it ended. *already: the
    /// ledger holds its cap codes for the same pager (imported before), and nothing is added.
    /// Refused, naming the holder, when another pager holds a code or the position.
    LedgerResult recordPast(std::int64_t orderId, const PastHandOut& past, bool* already, std::string* err);

    LedgerResult openHandOuts(std::vector<OpenHandOut>* out, std::string* err);
    /// `ledger release ID`: an open hand-out settled by hand, as unknown (kept issued) or, when the
    /// pager was seen not to hold it, given back.
    LedgerResult release(std::int64_t handOutId, bool giveBack, std::string* err);
    /// The pager's record, its image that of its last attempt by series, write or restore whose
    /// result is "written"; refused when there is none.
    LedgerResult lastRecordOf(std::uint32_t serial, PagerRecord* out, std::string* err);
    /// One record per pager of the order (every order when empty), problems marked.
    LedgerResult report(const std::string& order, std::vector<PagerRecord>* out, std::string* err);
    LedgerResult attempts(const std::string& order, std::vector<LedgerAttempt>* out, std::string* err);

  private:
    std::unique_ptr<Database> db_;
    std::string shown_;
};
