#pragma once
// The round's picture drawn on the terminal with character symbols, or with sixels where
// the terminal draws them.
#include "platform/uImages.h"

#include <string>

namespace kep::cli {

struct TPictureTerminal {
    int Columns = 80;  // the picture's most columns
    int Rows = 24;  // and rows
    bool Sixels = false;
    bool TrueColour = false;
    int CellWidth = 10;  // pixels of a character cell, for sixels
    int CellHeight = 20;
};

// What the terminal of this environment (TERM, COLORTERM and friends) can draw, for a
// picture of at most columns x rows cells.
TPictureTerminal DetectPictureTerminal(int columns, int rows);

// The cells a picture takes: its aspect kept, fitting the columns and rows.
void PictureCells(const TBitmap32& picture, const TPictureTerminal& terminal, int& columns,
                  int& rows);

// The escapes that draw the picture, rows separated by "\n"; empty for an empty picture.
std::string DrawPicture(const TBitmap32& picture, const TPictureTerminal& terminal);

}  // namespace kep::cli
