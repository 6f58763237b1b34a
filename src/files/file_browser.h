#pragma once
// The file browser: a Name box to type a title file's name into and a list of the current
// directory's subdirectories and *.TXT files to choose from or walk through.

#include "app/app.h"

/// Opens the browser over the File menu; what a chosen name is for comes from the menu's
/// item. The handler current at the call (the File menu's key handler) gets the keyboard
/// back when the browser closes.
void openFileBrowser(App& app, TitleFileAction action);
/// Puts back the cells under the window, hides the text cursor and gives the keyboard back
/// to the File menu. Esc closes it, and so does the end of every load or save.
void closeFileBrowser(App& app);

/// FieldHandler of the Name box.
void nameBoxKeys(App& app, Key key);
/// FieldHandler of the list.
void fileListKeys(App& app, Key key);
