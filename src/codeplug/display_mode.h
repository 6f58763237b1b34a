#pragma once
// The sixteen read message display modes: characters per line and message tag number
// lengths by message type group, and the message-type labels they produce.

#include <array>
#include <cstdint>
#include <string_view>

constexpr int kDisplayModeCount = 16;

/// Tag number lengths of mode m for the message type groups 0..7, 8..B and C..F.
struct TagLengths {
    std::uint8_t low, mid, high;
};
constexpr std::array<TagLengths, kDisplayModeCount> kTagLengths{{
    {2, 2, 4},
    {2, 2, 2},
    {3, 3, 4},
    {3, 3, 3},
    {1, 1, 0},
    {1, 1, 2},
    {1, 1, 0},
    {1, 1, 3},
    {2, 4, 4},
    {2, 4, 2},
    {3, 4, 4},
    {3, 4, 3},
    {1, 0, 0},
    {1, 0, 2},
    {1, 0, 0},
    {1, 0, 3},
}};

/// Characters per line of the message type groups.
constexpr int kCharsPerLineLow = 15;
constexpr int kCharsPerLineHigh = 14;

/// True for the message types the editor produces: 0, 1, 4, 5, 6, 8, 9, C, D.
constexpr bool isValidMessageType(int t) {
    return t == 6 || (t & 2) == 0;
}

using MessageTypeLabel = std::array<char, 10>;
/// The 10-character label of message type t under display mode m, e.g. "0.Digit152".
MessageTypeLabel messageTypeLabel(int type, int mode);
