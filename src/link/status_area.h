#pragma once
// The link's status area on the menu bar (row 1, columns 57..79).

#include "screen/screen.h"

/// Attributes of columns 57..79 to the menu bar's own, then "Wait!" and two blanks.
void showWaitMark(Screen& s);
/// "Error!" in columns 57..62 and the error attribute over columns 57..79.
void showErrorMark(Screen& s);
/// Blanks over the mark, columns 57 to lastCol, characters only.
void clearMark(Screen& s, int lastCol);
/// One character at column 78, the last of the stage label.
void showStepDigit(Screen& s, char digit);
