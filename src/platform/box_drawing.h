#pragma once
// The box drawing characters by family: each light line with its double and mixed-weight
// forms, as the terminal's line drawing (acsc) names them. One table for where a line must be
// drawn otherwise: in the terminal's line drawing, or as the light line a console font has.

/// The letter of the terminal's line drawing (acsc, as ncurses names them: q a horizontal line,
/// x a vertical one, l k m j the corners, t u w v n the joints) that stands for a box drawing
/// character of either weight; 0 for any other character.
char lineDrawingLetter(char32_t c);

/// The light line of a double or mixed-weight one (the double corner to the light corner); 0 for
/// a light line and for any other character.
char32_t lightLineOf(char32_t c);
