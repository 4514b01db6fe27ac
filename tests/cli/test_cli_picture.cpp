// The round's picture in character cells: the width of the terminal, the shape kept.
#include "cli/uCliPicture.h"

#include <gtest/gtest.h>

#include <cctype>

namespace kep::cli {
namespace {

// A picture whose colours change from pixel to pixel. The scaling stays below 255: at width 480
// the last column gives 479 * 255 / 480 = 254.
TBitmap32 Gradient(int width, int height) {
    TBitmap32 b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = b.Pixel(x, y);
            p[0] = static_cast<uint8_t>(x * 255 / width);
            p[1] = static_cast<uint8_t>(y * 255 / height);
            p[2] = static_cast<uint8_t>((x + y) % 256);
            p[3] = 255;
        }
    return b;
}

// The drawing's rows with escapes taken out, as cells.
std::vector<std::u32string> Rows(const std::string& drawing) {
    // Control sequences (ESC [ parameters, then a letter) taken out; without <regex>, which
    // GCC 12 with the sanitizers flags falsely at -O2.
    std::string text;
    for (std::size_t i = 0; i < drawing.size(); ++i) {
        // An escape counts as a sequence only when its closing letter is found. An unfinished one
        // stays in the text and makes its row longer, so the width check would show it.
        if (drawing[i] == '\x1b' && i + 1 < drawing.size() && drawing[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < drawing.size() && (std::isdigit(static_cast<unsigned char>(drawing[j])) ||
                                          drawing[j] == ';' || drawing[j] == '?'))
                ++j;
            if (j < drawing.size() && std::isalpha(static_cast<unsigned char>(drawing[j]))) {
                // Left on the final letter, as the loop's own step then moves past it.
                i = j;
                continue;
            }
        }
        text += drawing[i];
    }
    std::vector<std::u32string> rows;
    std::u32string row;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the UTF-8 character, so the step at the end of the
        // loop passes over the continuation bytes.
        const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (text[i] == '\n') {
            rows.push_back(row);
            row.clear();
        } else {
            // One element for each character, holding just its lead byte: the rows serve for
            // counting cells, not for comparing text.
            row.push_back(c);
        }
        i += n;
    }
    // Catches a last row without a line break; a drawing that ends in one gains no empty row.
    if (!row.empty()) rows.push_back(row);
    return rows;
}

TEST(CliPicture, FitsTheWidthAndKeepsTheShape) {
    const struct {
        int Width, Height, Columns, Rows, WantColumns, WantRows;
    } cases[] = {
        {480, 360, 80, 36, 80, 30},  // 4:3, cells twice as high as wide
        {480, 360, 60, 36, 60, 23},
        {200, 400, 80, 20, 20, 20},  // tall: the rows decide
    };
    // 480x360 over 80 columns is 60 column widths high, which is 30 rows. At 60 columns it is
    // 22.5, hence the tolerance of one row. For 200x400, 20 rows are 40 column widths high, so the
    // width is 20.
    for (const auto& c : cases) {
        TPictureTerminal terminal;
        terminal.Columns = c.Columns;
        terminal.Rows = c.Rows;
        const TBitmap32 picture = Gradient(c.Width, c.Height);
        int columns = 0, rows = 0;
        PictureCells(picture, terminal, columns, rows);
        EXPECT_EQ(columns, c.WantColumns) << c.Width << "x" << c.Height;
        EXPECT_NEAR(rows, c.WantRows, 1) << c.Width << "x" << c.Height;

        const auto drawn = Rows(DrawPicture(picture, terminal));
        // No tolerance here: the drawing must have exactly the size PictureCells announced. The
        // assertion stops the test before rows of a wrong drawing are measured.
        ASSERT_EQ(static_cast<int>(drawn.size()), rows);
        for (const auto& row : drawn) EXPECT_EQ(static_cast<int>(row.size()), columns);
    }
}

TEST(CliPicture, NothingForAnEmptyPictureOrNoRoom) {
    TPictureTerminal terminal;
    EXPECT_EQ(DrawPicture(TBitmap32(), terminal), "");
    terminal.Columns = 0;
    EXPECT_EQ(DrawPicture(Gradient(10, 10), terminal), "");
}

}  // namespace
}  // namespace kep::cli
