/*
 * Tells a PostgreSQL connection string from other text, such as a file name, and finds out whether
 * it carries a password. connectionFormOf comes first: it knows a URL by its scheme, and otherwise
 * reads the whole text as keyword=value pairs and checks their names against two fixed lists.
 * carriesPassword takes that form with the same value and looks where the form can hold a
 * password. Nothing is kept between the calls, so the keyword form is parsed again for the second
 * question.
 */
#include "ledger/connection_string.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

namespace {

/// libpq's keywords, as its manual lists them.
constexpr std::array<std::string_view, 44> kKeywords{"host",
                                                     "hostaddr",
                                                     "port",
                                                     "dbname",
                                                     "user",
                                                     "password",
                                                     "passfile",
                                                     "require_auth",
                                                     "channel_binding",
                                                     "connect_timeout",
                                                     "client_encoding",
                                                     "options",
                                                     "application_name",
                                                     "fallback_application_name",
                                                     "keepalives",
                                                     "keepalives_idle",
                                                     "keepalives_interval",
                                                     "keepalives_count",
                                                     "tcp_user_timeout",
                                                     "replication",
                                                     "gssencmode",
                                                     "sslmode",
                                                     "requiressl",
                                                     "sslcompression",
                                                     "sslcert",
                                                     "sslkey",
                                                     "sslpassword",
                                                     "sslcertmode",
                                                     "sslrootcert",
                                                     "sslcrl",
                                                     "sslcrldir",
                                                     "sslsni",
                                                     "requirepeer",
                                                     "ssl_min_protocol_version",
                                                     "ssl_max_protocol_version",
                                                     "krbsrvname",
                                                     "gsslib",
                                                     "gssdelegation",
                                                     "service",
                                                     "target_session_attrs",
                                                     "load_balance_hosts",
                                                     "sslnegotiation",
                                                     "scram_client_key",
                                                     "scram_server_key"};

// At least one of these has to appear before pairs count as a connection string: dbname=books is
// enough, port=5432 alone is not.
constexpr std::array<std::string_view, 4> kNamesAServer{"host", "hostaddr", "service", "dbname"};

bool isSecretKey(std::string_view key) {
    return key == "password" || key == "sslpassword";
}

/// The keyword=value pairs of libpq's keyword form; false when the text is not in that form.
bool keywordPairs(const std::string& s, std::vector<std::pair<std::string, std::string>>* pairs) {
    std::size_t i = 0;
    const auto skipSpace = [&] {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])) != 0) ++i;
    };
    // Each round reads one pair. Blanks are skipped before the end is tested, so trailing blanks
    // do not start an empty key.
    for (skipSpace(); i < s.size(); skipSpace()) {
        std::string key, value;
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) != 0 || s[i] == '_'))
            key += s[i++];
        skipSpace();
        // A plain file name drops out here: books.db gives the key books and then a dot where the
        // equals sign should be. Pairs read before a failure stay in the vector, so it may be used
        // only when the result is true.
        if (key.empty() || i >= s.size() || s[i] != '=') return false;
        ++i;
        // Blanks after the equals sign are skipped too, so in "host= port=5" the value of host is
        // port=5 and there is no port pair.
        skipSpace();
        if (i < s.size() && s[i] == '\'') {
            for (++i; i < s.size() && s[i] != '\''; ++i) {
                // A backslash takes the next character as it is, so an escaped quote does not
                // close the value.
                if (s[i] == '\\' && i + 1 < s.size()) ++i;
                value += s[i];
            }
            if (i >= s.size()) return false;
            ++i;
        } else {
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])) == 0) value += s[i++];
        }
        pairs->emplace_back(key, value);
    }
    return !pairs->empty();
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

// A % not followed by two hex digits is kept. %77 becomes 7 * 16 + 7 = 119, the letter w.
std::string percentDecoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool urlCarriesPassword(const std::string& url) {
    // Relies on the :// being there, which holds for a value that connectionFormOf called a url.
    // The authority then runs to the first /, ? or #, or to the end of the text.
    const std::size_t start = url.find("://") + 3;
    const std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
    const std::string_view authority = std::string_view(url).substr(start, end - start);
    // The last @ ends the user part, so an unencoded @ inside a password does not cut it short. In
    // u:pw@h:5432 the part before it, u:pw, has a colon; in u@h:5432 the only colon belongs to the
    // port, and the search goes on to the query.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        if (authority.substr(0, at).find(':') != std::string_view::npos) return true;
    }
    const std::size_t q = url.find('?');
    if (q == std::string::npos) return false;
    std::string_view rest = std::string_view(url).substr(q + 1);
    rest = rest.substr(0, std::min(rest.find('#'), rest.size()));
    while (!rest.empty()) {
        const std::size_t amp = std::min(rest.find('&'), rest.size());
        const std::string_view param = rest.substr(0, amp);
        // Names are decoded before they are compared, so pass%77ord counts as password. A
        // parameter without an equals sign is all name.
        if (isSecretKey(percentDecoded(param.substr(0, std::min(param.find('='), param.size())))))
            return true;
        rest = amp < rest.size() ? rest.substr(amp + 1) : std::string_view{};
    }
    return false;
}

}  // namespace

ConnectionForm connectionFormOf(const std::string& value) {
    if (value.starts_with("postgresql://") || value.starts_with("postgres://")) return ConnectionForm::url;
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!keywordPairs(value, &pairs)) return ConnectionForm::notPostgres;
    bool namesServer = false;
    for (const auto& [key, v] : pairs) {
        // One unknown name rejects the whole text: a file called a=b.db parses as a pair, but a is
        // no libpq keyword.
        if (std::find(kKeywords.begin(), kKeywords.end(), key) == kKeywords.end())
            return ConnectionForm::notPostgres;
        namesServer =
            namesServer || std::find(kNamesAServer.begin(), kNamesAServer.end(), key) != kNamesAServer.end();
    }
    return namesServer ? ConnectionForm::keywords : ConnectionForm::notPostgres;
}

// The form has to be the one connectionFormOf gave for this same value; notPostgres gives false
// without a look at the text.
bool carriesPassword(const std::string& value, ConnectionForm form) {
    if (form == ConnectionForm::url) return urlCarriesPassword(value);
    std::vector<std::pair<std::string, std::string>> pairs;
    if (form != ConnectionForm::keywords || !keywordPairs(value, &pairs)) return false;
    return std::any_of(pairs.begin(), pairs.end(), [](const auto& p) { return isSecretKey(p.first); });
}
