/*
 * Spells settlements, codes, serials and slots for the ledger's rows and messages. One table
 * serves both directions of the settlement words.
 */
#include "ledger/ledger_words.h"

#include <array>
#include <cstdio>
#include <utility>

namespace {

// The words must equal those in the CHECK on settlements.how and in the queries that compare them.
constexpr std::array<std::pair<Settlement, const char*>, 5> kWords{{
    {Settlement::written, "written"},
    {Settlement::failed, "failed"},
    {Settlement::differs, "differs"},
    {Settlement::givenBack, "given back"},
    {Settlement::unknown, "unknown"},
}};

std::string sevenDigits(std::uint32_t n) {
    char text[16];
    // Pads but does not cut: 500000 gives 0500000, and a larger number keeps all its digits.
    std::snprintf(text, sizeof text, "%07u", static_cast<unsigned>(n));
    return text;
}

}  // namespace

std::string settlementWord(Settlement how) {
    for (const auto& [s, word] : kWords) {
        if (s == how) return word;
    }
    return "unknown";
}

bool settlementOfWord(const std::string& word, Settlement* how) {
    for (const auto& [s, w] : kWords) {
        if (word == w) {
            *how = s;
            return true;
        }
    }
    return false;
}

// Both numbers count from 0, so map 0 and slot 1 give "1:A2".
std::string ledgerSlotName(int map, int slot) {
    return std::to_string(map + 1) + ":A" + std::to_string(slot + 1);
}

std::string ledgerCodeText(std::uint32_t code) {
    return sevenDigits(code);
}

std::string ledgerSerialText(std::uint32_t serial) {
    return sevenDigits(serial);
}

std::string ledgerCodesText(const std::vector<SlotCode>& codes) {
    std::string text;
    for (const SlotCode& c : codes) {
        if (!text.empty()) text += ' ';
        text += ledgerSlotName(c.map, c.slot) + "=" + ledgerCodeText(c.code);
    }
    return text;
}
