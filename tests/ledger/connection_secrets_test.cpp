#include "ledger/connection_secrets.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ConnectionSecrets, FindsThePasswordInEveryFormLibpqReads) {
    struct Case {
        const char* label;
        const char* conninfo;
        std::vector<std::string> expected;
    };
    static const Case kCases[] = {
        {"none", "host=/run/db dbname=books user=bench", {}},
        {"keyword", "host=db password=s3cret dbname=books", {"s3cret"}},
        {"blanks around =", "host=db password = s3cret", {"s3cret"}},
        {"quoted, with escapes", R"(password='a b\'c' host=db)", {R"(a b\'c)", "a b'c"}},
        {"upper case keyword", "PASSWORD=s3cret", {"s3cret"}},
        {"uri user:password", "postgresql://bench:s3cret@db.example/books", {"s3cret"}},
        {"uri percent-encoded", "postgres://bench:s%40cret@db/books", {"s%40cret", "s@cret"}},
        {"uri query", "postgresql://db/books?user=bench&password=s3cret&sslmode=verify-full", {"s3cret"}},
        {"uri user only", "postgresql://bench@db/books", {}},
        {"'@' after the path is no user", "postgresql://db/books?options=a:b@c", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> found = passwordTexts(c.conninfo);
        std::vector<std::string> expected = c.expected;
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
        EXPECT_EQ(mayHoldPassword(c.conninfo), !c.expected.empty());
    }
    EXPECT_TRUE(mayHoldPassword("host=db passwrd x password"));
}

TEST(ConnectionSecrets, MessagesLoseThePasswordAndTheirLineBreaks) {
    struct Case {
        const char* label;
        const char* message;
        std::vector<std::string> secrets;
        const char* expected;
    };
    static const Case kCases[] = {
        {"libpq's two lines",
         "connection to server on socket \"/x/.s.PGSQL.5432\" failed: No such file or directory\n\tIs the "
         "server running?\n",
         {},
         "connection to server on socket \"/x/.s.PGSQL.5432\" failed: No such file or directory Is the "
         "server "
         "running?"},
        {"every occurrence",
         "missing \"=\" after \"pw\" in \"pw pw\"",
         {"pw"},
         "missing \"=\" after \"***\" in \"*** ***\""},
        {"the longer first", "abcd and ab", {"ab", "abcd"}, "*** and ***"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(withoutSecrets(c.message, c.secrets), c.expected);
    }
}

}  // namespace
