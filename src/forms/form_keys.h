#pragma once
// The value keys and the focus moves that the editing screens share.

#include <cstdint>

#include "app/app.h"
#include "keys/key_codes.h"

/// Insert (by scan code), "+" or the space bar (by character): the next value.
constexpr bool isStepForward(Key k) {
    return scanOf(k) == kScanIns || charOf(k) == '+' || charOf(k) == ' ';
}
/// Delete (by scan code) or "-": the previous value.
constexpr bool isStepBack(Key k) {
    return scanOf(k) == kScanDel || charOf(k) == '-';
}
/// Either of them: a yes/no or on/off field inverts.
constexpr bool isValueKey(Key k) {
    return isStepForward(k) || isStepBack(k);
}

/// Down and Up over the fields 0 .. count - 1, wrapping at both ends; every other key goes
/// to the global hot keys.
void upDownNavigation(App& app, Key key, int count);
