#pragma once
// How the books name things in their rows and in their messages.

#include <cstdint>
#include <string>
#include <vector>

#include "ledger/ledger.h"

/// The settlement as its row spells it ("given back"), and back; false for an unknown word.
std::string settlementWord(Settlement how);
bool settlementOfWord(const std::string& word, Settlement* how);

/// "1:A1", as --slot names a slot.
std::string ledgerSlotName(int map, int slot);
/// A cap code as the pager shows it, seven digits.
std::string ledgerCodeText(std::uint32_t code);
/// "1:A1=0500000 1:A2=0600000".
std::string ledgerCodesText(const std::vector<SlotCode>& codes);
/// A serial number as the pager shows it, seven digits.
std::string ledgerSerialText(std::uint32_t serial);

/// The latest settlement of the hand-out `h` of a query, NULL while it is open.
inline constexpr const char* kLatestHow =
    "(SELECT s.how FROM settlements s WHERE s.hand_out_id = h.id ORDER BY s.id DESC LIMIT 1)";
