// Where the books are kept: --ledger, --no-ledger, RV417K_LEDGER and the defaults, which of
// them is a PostgreSQL connection, and the passwords that must never be given there.

#include <gtest/gtest.h>

#include <map>

#include "ledger/ledger.h"

namespace {

using Kind = LedgerLocation::Kind;

// One call of chooseLedger and its expected outcome. The rows are filled by position, so the order
// of the members here is the order of the values in every row.
struct Choice {
    const char* label;
    // Unset means that the option was not given; an empty string is an option given with nothing
    // in it, which is refused instead of falling back to the default.
    std::optional<std::string> option;
    bool noLedger;
    // The whole environment that the row sees: a name left out reads as unset, while an empty
    // value still counts as set.
    std::map<std::string, std::string> env;
    bool ok;
    Kind kind;
    // Compared whole on success; on a refusal it need only occur somewhere in the message.
    const char* target;  ///< or the words of the refusal
};

// The rows also fix where a file ends and a connection begins: "service=depot" is a connection,
// but "/x/a=b.sqlite" stays a file although it has an equals sign. Passwords are looked for after
// decoding, as %77 is "w" and "pass%77ord" therefore counts as "password". A colon and an @ behind
// the "?" are no user:password pair.
const Choice kChoices[] = {
    {"the XDG default",
     {},
     false,
     {{"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}},
     true,
     Kind::sqlite,
     "/d/rv417k/ledger.sqlite"},
    {"HOME without XDG_DATA_HOME",
     {},
     false,
     {{"HOME", "/h"}},
     true,
     Kind::sqlite,
     "/h/.local/share/rv417k/ledger.sqlite"},
    {"a relative XDG_DATA_HOME is not taken",
     {},
     false,
     {{"XDG_DATA_HOME", "d"}, {"HOME", "/h"}},
     true,
     Kind::sqlite,
     "/h/.local/share/rv417k/ledger.sqlite"},
    {"no HOME at all", {}, false, {}, false, Kind::none, "HOME"},
    {"RV417K_LEDGER over the default",
     {},
     false,
     {{"RV417K_LEDGER", "/b/l.sqlite"}, {"HOME", "/h"}},
     true,
     Kind::sqlite,
     "/b/l.sqlite"},
    {"--ledger over RV417K_LEDGER",
     "/o.sqlite",
     false,
     {{"RV417K_LEDGER", "/b/l.sqlite"}},
     true,
     Kind::sqlite,
     "/o.sqlite"},
    {"an empty --ledger", "", false, {{"HOME", "/h"}}, false, Kind::none, "--ledger is empty"},
    {"an empty RV417K_LEDGER",
     {},
     false,
     {{"RV417K_LEDGER", ""}, {"HOME", "/h"}},
     false,
     Kind::none,
     "RV417K_LEDGER is empty"},
    {"--no-ledger", {}, true, {{"RV417K_LEDGER", "/b/l.sqlite"}}, true, Kind::none, ""},
    {"--no-ledger with --ledger", "/o.sqlite", true, {}, false, Kind::none, "--no-ledger"},
    {"a postgresql URL",
     "postgresql://bench@db.depot/books?sslmode=verify-full",
     false,
     {},
     true,
     Kind::postgresql,
     "postgresql://bench@db.depot/books?sslmode=verify-full"},
    {"a postgres URL",
     {},
     false,
     {{"RV417K_LEDGER", "postgres:///books"}},
     true,
     Kind::postgresql,
     "postgres:///books"},
    {"libpq keywords",
     "host=db.depot dbname=books user=bench",
     false,
     {},
     true,
     Kind::postgresql,
     "host=db.depot dbname=books user=bench"},
    {"a service", "service=depot", false, {}, true, Kind::postgresql, "service=depot"},
    {"a file name with = in it", "/x/a=b.sqlite", false, {}, true, Kind::sqlite, "/x/a=b.sqlite"},
    {"a URL's password", "postgresql://bench:s3cret@db/books", false, {}, false, Kind::none, "~/.pgpass"},
    {"a URL's password parameter",
     "postgresql://db/books?sslmode=require&password=s3cret",
     false,
     {},
     false,
     Kind::none,
     "~/.pgpass"},
    {"a percent-encoded password parameter",
     "postgres://db/books?pass%77ord=s3cret",
     false,
     {},
     false,
     Kind::none,
     "~/.pgpass"},
    {"a keyword password", "host=db password='s3 cret'", false, {}, false, Kind::none, "~/.pgpass"},
    {"an sslpassword", "host=db sslpassword=s3cret", false, {}, false, Kind::none, "~/.pgpass"},
    {"a password in RV417K_LEDGER",
     {},
     false,
     {{"RV417K_LEDGER", "postgresql://u:s3cret@db/b"}},
     false,
     Kind::none,
     "RV417K_LEDGER holds a password"},
    {"an @ in the path is no password",
     "postgresql://db/books?application_name=a:b@c",
     false,
     {},
     true,
     Kind::postgresql,
     "postgresql://db/books?application_name=a:b@c"},
};

TEST(ChooseLedger, FromTheOptionTheEnvironmentAndTheDefaults) {
    for (const Choice& c : kChoices) {
        const LedgerEnvironment env = [&c](const char* name) -> const char* {
            const auto found = c.env.find(name);
            return found == c.env.end() ? nullptr : found->second.c_str();
        };
        LedgerLocation where;
        std::string err;
        // A wrong verdict ends the test at this row, since the checks below would then read the
        // wrong output; their own failures let the later rows run.
        ASSERT_EQ(chooseLedger(c.option, c.noLedger, env, &where, &err), c.ok) << c.label << ": " << err;
        EXPECT_EQ(where.kind, c.kind) << c.label;
        if (c.ok) {
            EXPECT_EQ(where.target, c.target) << c.label;
            // The target of --no-ledger is empty, and an empty string is found in any text, so the
            // check would prove nothing there.
            if (c.kind != Kind::none) {
                EXPECT_NE(where.shown.find(c.target), std::string::npos) << c.label;
            }
        } else {
            EXPECT_NE(err.find(c.target), std::string::npos) << c.label << ": " << err;
            // The value with the password is never repeated.
            EXPECT_EQ(err.find("s3"), std::string::npos) << c.label << ": " << err;
        }
    }
}

// Only the leading slash and the tail are checked, so the test passes from whichever folder it is
// run in.
TEST(ChooseLedger, ARelativeFileIsNamedFromTheCurrentFolder) {
    LedgerLocation where;
    std::string err;
    // With every variable unset, HOME included, a file given by option must still be accepted:
    // only the default needs a home.
    ASSERT_TRUE(chooseLedger(
        "books.sqlite", false, [](const char*) { return nullptr; }, &where, &err))
        << err;
    EXPECT_TRUE(where.target.starts_with("/")) << where.target;
    EXPECT_TRUE(where.target.ends_with("/books.sqlite")) << where.target;
}

}  // namespace
