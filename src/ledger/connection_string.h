#pragma once
// A PostgreSQL connection string as the tool takes it: a postgresql:// or postgres:// URL, or
// libpq's keyword=value form. Read only so far as to tell it apart from a file name and to find
// a password in it, which belongs in ~/.pgpass and never on a command line.

#include <cstdint>
#include <string>

enum class ConnectionForm : std::uint8_t { notPostgres, url, keywords };

/// Which form the value has: a URL by its scheme; the keyword form when the whole value is
/// keyword=value pairs of libpq's keywords, one of them naming the server or the database.
ConnectionForm connectionFormOf(const std::string& value);

/// Whether the value carries a password (a URL's user:password@, or a password or sslpassword
/// keyword or query parameter).
bool carriesPassword(const std::string& value, ConnectionForm form);
