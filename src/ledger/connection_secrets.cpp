/*
 * Gathers the password texts of a libpq connection string and blanks them out of messages.
 * passwordTexts tells a URI from the keyword form, then collects from the URI's user part and from
 * the password keywords, keeping each text both as written and as decoded. withoutSecrets sees
 * only the message and that list, so the list has to be gathered from the connection string first.
 * A malformed string is not rejected; the scan takes what it can find.
 */
#include "ledger/connection_secrets.h"

#include <algorithm>
#include <cctype>

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool isUri(std::string_view conninfo) {
    return startsWith(conninfo, "postgresql://") || startsWith(conninfo, "postgres://");
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A % without two hex digits after it stays as it is: p%40x becomes p@x, while 50%z stays 50%z.
std::string percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
            hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Empty texts are dropped because withoutSecrets would match an empty text again and again;
// duplicates are common, as the raw and decoded forms are often the same.
void addSecret(std::vector<std::string>* secrets, const std::string& text) {
    if (text.empty() || std::find(secrets->begin(), secrets->end(), text) != secrets->end()) return;
    secrets->push_back(text);
}

// The user:password@ of a URI: the first '@' before any '/' ends it, as libpq reads it.
void addUriUserPassword(std::string_view conninfo, std::vector<std::string>* secrets) {
    const std::string_view rest = conninfo.substr(conninfo.find("://") + 3);
    const std::size_t end = rest.find_first_of("@/");
    // A slash first means there is no user part, so an @ later in the path or query does not
    // count.
    if (end == std::string_view::npos || rest[end] != '@') return;
    const std::string_view userinfo = rest.substr(0, end);
    const std::size_t colon = userinfo.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view raw = userinfo.substr(colon + 1);
    addSecret(secrets, std::string(raw));
    addSecret(secrets, percentDecoded(raw));
}

// A value after "password =": in a URI's query up to '&'; else quoted with backslash escapes, or
// up to the next blank.
void addKeywordValue(std::string_view tail, bool uri, std::vector<std::string>* secrets) {
    if (uri) {
        const std::string_view raw = tail.substr(0, tail.find('&'));
        addSecret(secrets, std::string(raw));
        addSecret(secrets, percentDecoded(raw));
        return;
    }
    const bool quoted = !tail.empty() && tail.front() == '\'';
    // raw keeps the backslashes and read drops them: 'it\'s' gives it\'s and it's. Without a
    // closing quote the value runs to the end.
    std::string raw, read;
    for (std::size_t i = quoted ? 1 : 0; i < tail.size(); ++i) {
        const char c = tail[i];
        if (quoted ? c == '\'' : std::isspace(static_cast<unsigned char>(c)) != 0) break;
        raw += c;
        if (c == '\\' && i + 1 < tail.size()) {
            raw += tail[++i];
            read += tail[i];
        } else {
            read += c;
        }
    }
    addSecret(secrets, raw);
    addSecret(secrets, read);
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void addKeywordPasswords(std::string_view conninfo, bool uri, std::vector<std::string>* secrets) {
    const std::string lower = lowered(conninfo);
    const std::string_view word = "password";
    // Positions found in the lowered copy are used in conninfo itself, which works because
    // lowering goes byte by byte and keeps the length. The word also matches inside sslpassword,
    // so that value is gathered too.
    for (std::size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
        std::size_t i = at + word.size();
        while (i < conninfo.size() && conninfo[i] == ' ') ++i;
        if (i >= conninfo.size() || conninfo[i] != '=') continue;
        ++i;
        while (!uri && i < conninfo.size() && conninfo[i] == ' ') ++i;
        addKeywordValue(conninfo.substr(i), uri, secrets);
    }
}

}  // namespace

std::vector<std::string> passwordTexts(std::string_view conninfo) {
    std::vector<std::string> secrets;
    const bool uri = isUri(conninfo);
    if (uri) addUriUserPassword(conninfo, &secrets);
    addKeywordPasswords(conninfo, uri, &secrets);
    return secrets;
}

bool mayHoldPassword(std::string_view conninfo) {
    // The second test catches password= with nothing after it; the first catches a URI's
    // user:password@, where the word need not occur.
    return !passwordTexts(conninfo).empty() || lowered(conninfo).find("password") != std::string::npos;
}

std::string withoutSecrets(std::string_view message, const std::vector<std::string>& secrets) {
    // The longest first, so that a password holding another one is replaced whole.
    std::vector<std::string> longestFirst = secrets;
    std::sort(longestFirst.begin(), longestFirst.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::string out(message);
    for (const std::string& secret : longestFirst) {
        // The search resumes after the three stars just written, so a secret made of stars cannot
        // match its own replacement for ever.
        for (std::size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + 3)) {
            out.replace(at, secret.size(), "***");
        }
    }
    std::string line;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '\n') {
            line += out[i];
            continue;
        }
        while (i + 1 < out.size() && out[i + 1] == '\t') ++i;
        // A newline and the tabs after it become one blank, or nothing at the end of the message.
        if (i + 1 < out.size()) line += ' ';
    }
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())) != 0) line.pop_back();
    return line;
}
