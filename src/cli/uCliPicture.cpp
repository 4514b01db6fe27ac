/*
 * Turns a bitmap into terminal escapes with chafa. DetectPictureTerminal works out what the
 * terminal can draw, PictureCells fits the picture into the cells allowed, and DrawPicture builds
 * a canvas of that size, fills it with the pixels and returns the printed text. A size of 0 x 0
 * means there is nothing to draw.
 */
#include "cli/uCliPicture.h"

#include <chafa.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

extern char** environ;

namespace kep::cli {

namespace {

// A cell is about twice as high as it is wide.
constexpr float kFontRatio = 0.5f;

// A deleter for unique_ptr with the chafa function as a template argument, so that each early
// return in DrawPicture still gives up its references.
template <typename T, void (*Free)(T*)>
struct TFree {
    void operator()(T* p) const {
        if (p) Free(p);
    }
};
using TSymbolMap = std::unique_ptr<ChafaSymbolMap, TFree<ChafaSymbolMap, chafa_symbol_map_unref>>;
using TConfig =
    std::unique_ptr<ChafaCanvasConfig, TFree<ChafaCanvasConfig, chafa_canvas_config_unref>>;
using TCanvas = std::unique_ptr<ChafaCanvas, TFree<ChafaCanvas, chafa_canvas_unref>>;
using TTermInfo = std::unique_ptr<ChafaTermInfo, TFree<ChafaTermInfo, chafa_term_info_unref>>;

bool EnvironmentHas(const char* name, std::string_view part) {
    const char* value = std::getenv(name);
    return value && std::string_view(value).find(part) != std::string_view::npos;
}

TTermInfo DetectTermInfo() {
    return TTermInfo(chafa_term_db_detect(chafa_term_db_get_default(), environ));
}

}  // namespace

TPictureTerminal DetectPictureTerminal(int columns, int rows) {
    TPictureTerminal t;
    t.Columns = columns;
    t.Rows = rows;
    const TTermInfo info = DetectTermInfo();
    t.Sixels = info && chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_SIXELS);
    // Without either word in COLORTERM the picture is drawn in the 240-colour mode.
    t.TrueColour = EnvironmentHas("COLORTERM", "truecolor") || EnvironmentHas("COLORTERM", "24bit");
    return t;
}

void PictureCells(const TBitmap32& picture, const TPictureTerminal& terminal, int& columns,
                  int& rows) {
    columns = terminal.Columns;
    rows = terminal.Rows;
    if (picture.Empty() || columns <= 0 || rows <= 0) {
        columns = rows = 0;
        return;
    }
    // Sixels are placed by pixel, so the cell's own size counts: 10 x 20 gives 0.5. Symbols use
    // the fixed ratio.
    const float ratio =
        terminal.Sixels && terminal.CellHeight > 0
            ? static_cast<float>(terminal.CellWidth) / static_cast<float>(terminal.CellHeight)
            : kFontRatio;
    // The limits go in and the fitted size comes out in the same variables. The two FALSE values
    // mean no enlarging and no stretching: a 400 x 200 picture in 80 x 24 cells at ratio 0.5 takes
    // 80 x 20.
    chafa_calc_canvas_geometry(picture.Width, picture.Height, &columns, &rows, ratio, FALSE, FALSE);
}

std::string DrawPicture(const TBitmap32& picture, const TPictureTerminal& terminal) {
    int columns = 0, rows = 0;
    PictureCells(picture, terminal, columns, rows);
    if (columns <= 0 || rows <= 0) return std::string();

    const TSymbolMap symbols(chafa_symbol_map_new());
    chafa_symbol_map_add_by_tags(
        symbols.get(),
        static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                     CHAFA_SYMBOL_TAG_SPACE));
    const TConfig config(chafa_canvas_config_new());
    chafa_canvas_config_set_geometry(config.get(), columns, rows);
    chafa_canvas_config_set_symbol_map(config.get(), symbols.get());
    chafa_canvas_config_set_cell_geometry(config.get(), terminal.CellWidth, terminal.CellHeight);
    chafa_canvas_config_set_pixel_mode(
        config.get(), terminal.Sixels ? CHAFA_PIXEL_MODE_SIXELS : CHAFA_PIXEL_MODE_SYMBOLS);
    // The 240 colours leave out the first 16 of the 256, which terminal themes often change.
    chafa_canvas_config_set_canvas_mode(config.get(), terminal.TrueColour
                                                          ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                          : CHAFA_CANVAS_MODE_INDEXED_240);
    const TCanvas canvas(chafa_canvas_new(config.get()));
    if (!canvas) return std::string();
    // The last argument is the bytes in a row: four for each pixel and no padding, so a width of
    // 320 gives 1280.
    chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_BGRA8_UNASSOCIATED,
                                 picture.Pixels.data(), picture.Width, picture.Height,
                                 picture.Width * 4);
    // The sequences of this environment's terminal, or chafa's fallback set.
    TTermInfo info = DetectTermInfo();
    if (!info) info.reset(chafa_term_db_get_fallback_info(chafa_term_db_get_default()));
    GString* printed = chafa_canvas_print(canvas.get(), info.get());
    if (!printed) return std::string();
    // Copied by length before the GString is freed; TRUE frees its characters too.
    std::string out(printed->str, printed->len);
    g_string_free(printed, TRUE);
    // Colours end with the picture.
    out += "\033[0m";
    return out;
}

}  // namespace kep::cli
