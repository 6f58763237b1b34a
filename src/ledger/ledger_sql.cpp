/*
 * Wraps Database for the rest of the ledger: it runs statements, reads values back and translates
 * errors. A body given to inTransaction reports its database errors through stepOf, so that
 * DbError::retry becomes Step::again and the whole transaction is repeated. Statements outside a
 * transaction use resultOf, which has no such answer and returns failed.
 */
#include "ledger/ledger_sql.h"

#include <time.h>
#include <unistd.h>

#include <charconv>
#include <ctime>
#include <random>
#include <span>

DbError query(Database& db, std::string_view sql, DbParams params, std::vector<DbRow>* rows,
              std::string* err) {
    std::string why;
    const DbError e = db.run(sql, std::span<const DbValue>(params.begin(), params.size()), rows, &why);
    // err is touched only on failure and may be null.
    if (e != DbError::none && err != nullptr) *err = "the ledger: " + why;
    return e;
}

std::int64_t intOf(const DbValue& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (const auto* s = std::get_if<std::string>(&v)) {
        std::int64_t n = 0;
        // Reading stops at the first character that is no digit, and text without leading digits
        // leaves n at 0.
        std::from_chars(s->data(), s->data() + s->size(), n);
        return n;
    }
    return 0;
}

std::string textOf(const DbValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    return {};
}

std::vector<std::uint8_t> bytesOf(const DbValue& v) {
    if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&v)) return *b;
    return {};
}

bool isNull(const DbValue& v) {
    return std::holds_alternative<std::monostate>(v);
}

DbValue idOrNull(std::int64_t id) {
    return id == 0 ? DbValue{} : DbValue{id};
}

Step stepOf(DbError e) {
    switch (e) {
        case DbError::none:
            return Step::done;
        case DbError::retry:
            return Step::again;
        case DbError::unreachable:
            return Step::unreachable;
        default:
            return Step::failed;
    }
}

LedgerResult resultOf(DbError e) {
    switch (e) {
        case DbError::none:
            return LedgerResult::ok;
        case DbError::unreachable:
            return LedgerResult::unreachable;
        default:
            return LedgerResult::failed;
    }
}

namespace {

constexpr int kTries = 400;

/// A short pause of random length, so that processes that lost a race do not meet again.
void pauseBeforeRetry(int tries) {
    thread_local std::minstd_rand random{static_cast<unsigned>(getpid())};
    // The upper bound grows from 300 microseconds at the first retry to 5200 from the fiftieth on,
    // so a busy database is asked less and less often.
    const long most = 200L + 100L * std::min(tries, 50);
    const timespec pause{0, 1000L * static_cast<long>(random() % static_cast<unsigned long>(most))};
    nanosleep(&pause, nullptr);
}

LedgerResult resultOfStep(Step s) {
    switch (s) {
        case Step::done:
            return LedgerResult::ok;
        case Step::refused:
            return LedgerResult::refused;
        case Step::unreachable:
            return LedgerResult::unreachable;
        default:
            return LedgerResult::failed;
    }
}

}  // namespace

LedgerResult inTransaction(Database& db, const std::function<Step(std::string*)>& body, std::string* err) {
    for (int tries = 0; tries < kTries; ++tries) {
        if (tries > 0) pauseBeforeRetry(tries);
        std::string why;
        Step s = stepOf(db.begin(&why));
        if (s == Step::done) {
            // The body can run up to kTries times, so it must set its outputs afresh on each run.
            // It writes to err directly, while messages of begin and commit go through why.
            s = body(err);
            if (s == Step::done) {
                s = stepOf(db.commit(&why));
                if (s == Step::done) return LedgerResult::ok;
                if (s != Step::again) *err = "the ledger: " + why;
            }
            // Reached when the body did not come to done or the commit failed, but not when begin
            // failed.
            db.rollback();
        } else if (s != Step::again) {
            *err = "the ledger: " + why;
        }
        if (s != Step::again) return resultOfStep(s);
    }
    *err = "the ledger: still busy after " + std::to_string(kTries) + " tries";
    return LedgerResult::failed;
}

std::string ledgerTimeNow() {
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[40];
    // The offset can be fixed text because gmtime_r has already given UTC.
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S+00:00", &utc);
    return buf;
}
