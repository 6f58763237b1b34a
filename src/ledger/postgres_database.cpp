#include "ledger/postgres_database.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "ledger/connection_secrets.h"

namespace {

// The types whose values are read from their text (pg_type's fixed oids).
constexpr Oid kBoolOid = 16, kByteaOid = 17, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23, kOidOid = 26,
              kNumericOid = 1700;

// What a connection takes unless its string (or the variable named) says otherwise: a name the
// server's administrator sees, a connection that gives up after ten seconds rather than hang a
// bench, and a server that vanished from the network (no reset ever comes) found out within
// about half a minute, so that the series stops before its next pager.
struct ConnectDefault {
    const char* keyword;
    const char* value;
    const char* variable;
};
constexpr ConnectDefault kConnectDefaults[] = {
    {"fallback_application_name", "rv417k-image", nullptr},
    {"connect_timeout", "10", "PGCONNECT_TIMEOUT"},
    {"keepalives_idle", "10", nullptr},
    {"keepalives_interval", "5", nullptr},
    {"keepalives_count", "3", nullptr},
    {"tcp_user_timeout", "30000", nullptr},
};

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

DbError kindOfState(std::string_view state) {
    if (state == "23505") return DbError::uniqueViolation;
    if (state == "40001" || state == "40P01" || state == "55P03") return DbError::retry;
    // A connection exception, or the server going down or not yet up.
    if (state.substr(0, 2) == "08" || state == "57P01" || state == "57P02" || state == "57P03") {
        return DbError::unreachable;
    }
    if (state == "42501") return DbError::denied;
    return DbError::other;
}

std::optional<std::int64_t> integerOf(const char* text, std::size_t length) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text, text + length, value);
    if (ec != std::errc() || end != text + length) return std::nullopt;
    return value;
}

DbValue bytesOf(const char* text) {
    std::size_t length = 0;
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
    if (!bytes) return std::monostate{};
    std::vector<std::uint8_t> out(bytes, bytes + length);
    PQfreemem(bytes);
    return out;
}

// Integers, booleans and whole numerics as integers (SQLite's sum() and count() give integers,
// PostgreSQL's numeric and bigint); bytea as bytes; the rest as text.
DbValue columnValue(const PGresult* res, int row, int column) {
    if (PQgetisnull(res, row, column)) return std::monostate{};
    const char* text = PQgetvalue(res, row, column);
    const auto length = static_cast<std::size_t>(PQgetlength(res, row, column));
    switch (PQftype(res, column)) {
        case kInt2Oid:
        case kInt4Oid:
        case kInt8Oid:
        case kOidOid:
        case kNumericOid:
            if (const auto value = integerOf(text, length)) return *value;
            break;
        case kBoolOid:
            return std::int64_t{text[0] == 't' ? 1 : 0};
        case kByteaOid:
            return bytesOf(text);
        default:
            break;
    }
    return std::string(text, length);
}

// The parameters as libpq takes them: integers and text as text (the server infers a text's
// type from where it stands), bytes as binary bytea, NULL as a null pointer.
struct BoundParameters {
    std::vector<std::string> integers;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    std::vector<Oid> types;
};

bool bindParameters(std::span<const DbValue> params, BoundParameters* out, std::string* err) {
    static const char kNoBytes[1] = {0};
    out->integers.reserve(params.size());
    for (const DbValue& value : params) {
        const char* pointer = nullptr;
        int length = 0, format = 0;
        Oid type = 0;
        if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            pointer = out->integers.emplace_back(std::to_string(*integer)).c_str();
            type = kInt8Oid;
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            if (text->find('\0') != std::string::npos) {
                *err = "a text value holds a NUL byte, which the database cannot keep";
                return false;
            }
            pointer = text->c_str();
        } else if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&value)) {
            pointer = bytes->empty() ? kNoBytes : reinterpret_cast<const char*>(bytes->data());
            length = static_cast<int>(bytes->size());
            format = 1;
            type = kByteaOid;
        }
        out->values.push_back(pointer);
        out->lengths.push_back(length);
        out->formats.push_back(format);
        out->types.push_back(type);
    }
    return true;
}

void ignoreNotice(void*, const char*) {
    // A server's notices ("relation already exists, skipping") are not the tool's to print.
}

class PostgresDatabase final : public Database {
  public:
    PostgresDatabase(PGconn* conn, std::vector<std::string> secrets)
        : conn_(conn), secrets_(std::move(secrets)) {}
    ~PostgresDatabase() override { PQfinish(conn_); }
    PostgresDatabase(const PostgresDatabase&) = delete;
    PostgresDatabase& operator=(const PostgresDatabase&) = delete;

    DbDialect dialect() const override { return DbDialect::postgresql; }
    DbError run(std::string_view sql, std::span<const DbValue> params, std::vector<DbRow>* rows,
                std::string* err) override;
    DbError begin(std::string* err) override { return run("BEGIN", {}, nullptr, err); }
    DbError commit(std::string* err) override;
    void rollback() override {
        if (PQstatus(conn_) == CONNECTION_OK) Result(PQexec(conn_, "ROLLBACK"));
    }

  private:
    DbError failure(const PGresult* res, std::string* err) const;

    PGconn* conn_;
    std::vector<std::string> secrets_;
};

DbError PostgresDatabase::failure(const PGresult* res, std::string* err) const {
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char* detail = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL) : nullptr;
    std::string message = primary ? primary : PQerrorMessage(conn_);
    if (detail) message += std::string(" (") + detail + ")";
    if (err) *err = withoutSecrets(message, secrets_);
    // A connection lost in the middle of a call gives no state of its own.
    if (PQstatus(conn_) == CONNECTION_BAD) return DbError::unreachable;
    return state ? kindOfState(state) : DbError::other;
}

DbError PostgresDatabase::run(std::string_view sql, std::span<const DbValue> params, std::vector<DbRow>* rows,
                              std::string* err) {
    BoundParameters bound;
    if (!bindParameters(params, &bound, err)) return DbError::other;
    const std::string text(sql);
    Result res(PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), bound.types.data(),
                            bound.values.data(), bound.lengths.data(), bound.formats.data(), 0));
    const ExecStatusType status = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return failure(res.get(), err);
    if (!rows) return DbError::none;
    const int columns = PQnfields(res.get());
    for (int row = 0; row < PQntuples(res.get()); ++row) {
        DbRow& out = rows->emplace_back();
        out.reserve(static_cast<std::size_t>(columns));
        for (int column = 0; column < columns; ++column) out.push_back(columnValue(res.get(), row, column));
    }
    return DbError::none;
}

DbError PostgresDatabase::commit(std::string* err) {
    Result res(PQexec(conn_, "COMMIT"));
    if (!res || PQresultStatus(res.get()) != PGRES_COMMAND_OK) return failure(res.get(), err);
    // COMMIT of a transaction that an error ended rolls it back, and says so only in its tag.
    if (std::strcmp(PQcmdStatus(res.get()), "ROLLBACK") == 0) {
        if (err) *err = "the transaction was rolled back after an earlier error";
        return DbError::other;
    }
    return DbError::none;
}

// A connection that cannot be made for want of a password, or with one that was refused.
DbError kindOfConnectFailure(PGconn* conn) {
    if (PQconnectionNeedsPassword(conn) || PQconnectionUsedPassword(conn)) return DbError::denied;
    return DbError::unreachable;
}

// The session as the books need it whatever the server's defaults: durable at each commit,
// times in UTC, bytea in hex.
constexpr const char* kSessionSettings =
    "SELECT set_config('synchronous_commit', 'on', false), set_config('TimeZone', 'UTC', false), "
    "set_config('bytea_output', 'hex', false)";

// The string expands in place of dbname, after the defaults, so that what it names overrides
// them; client_encoding comes last, since every text is UTF-8 here.
PGconn* connectWithDefaults(const std::string& conninfo) {
    std::vector<const char*> keywords, values;
    for (const ConnectDefault& d : kConnectDefaults) {
        if (d.variable && std::getenv(d.variable)) continue;
        keywords.push_back(d.keyword);
        values.push_back(d.value);
    }
    keywords.insert(keywords.end(), {"dbname", "client_encoding", nullptr});
    values.insert(values.end(), {conninfo.c_str(), "UTF8", nullptr});
    return PQconnectdbParams(keywords.data(), values.data(), 1);
}

}  // namespace

std::unique_ptr<Database> openPostgresDatabase(const std::string& conninfo, DbError* why, std::string* err) {
    const std::vector<std::string> secrets = passwordTexts(conninfo);
    // Read first, so that libpq's message of a string it cannot read is never shown with a
    // password in it; a plain word is a database's name.
    const bool connectionString =
        conninfo.find('=') != std::string::npos || conninfo.find("://") != std::string::npos;
    char* parseError = nullptr;
    PQconninfoOption* options = connectionString ? PQconninfoParse(conninfo.c_str(), &parseError) : nullptr;
    if (connectionString && !options) {
        *why = DbError::other;
        *err = mayHoldPassword(conninfo) || !parseError
                   ? "the connection string cannot be read (it is not shown: it may hold a password)"
                   : withoutSecrets(parseError, secrets);
        PQfreemem(parseError);
        return nullptr;
    }
    if (options) PQconninfoFree(options);
    PGconn* conn = connectWithDefaults(conninfo);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        *why = conn ? kindOfConnectFailure(conn) : DbError::other;
        *err = conn ? withoutSecrets(PQerrorMessage(conn), secrets) : "out of memory";
        PQfinish(conn);
        return nullptr;
    }
    PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
    auto db = std::make_unique<PostgresDatabase>(conn, secrets);
    *why = db->run(kSessionSettings, {}, nullptr, err);
    if (*why != DbError::none) return nullptr;
    return db;
}
