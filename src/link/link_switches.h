#pragma once
// The link switches /P1../P3 (port) and /S1../S3 (speed), parsed as the DOS command tail: one
// grammar for the screen program's command line and the image tool's.

#include <cstdint>
#include <string_view>

struct LinkSwitches {
    std::uint8_t portIndex = 0;   ///< LPT1
    std::uint8_t speedIndex = 1;  ///< middle speed
};

/// False on a malformed tail; `out` is then unchanged.
bool parseLinkSwitches(std::string_view tail, LinkSwitches* out);

/// Whether a word among other arguments is meant as switches: "/P1", "/s3", "/P2/S1", or a short
/// "/Px" that parseLinkSwitches then refuses. A longer word starting with "/" is an absolute path.
bool isLinkSwitchWord(std::string_view word);
/// Whether a word that isLinkSwitchWord takes names a port (/Pn) among its switches.
bool namesPort(std::string_view word);
