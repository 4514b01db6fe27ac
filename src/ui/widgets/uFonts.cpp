/*
 * Builds pixel-sized fonts for the windows and converts stored fonts to Qt fonts and back. Both
 * directions clamp the point size to the same range, so a size outside it is neither shown nor
 * stored.
 */
#include "ui/widgets/uFonts.h"

#include <algorithm>

namespace kep::ui {

void SubstituteDesignFonts() {
    // A local static is initialised once, so later calls cost nothing and add no duplicate
    // substitutions.
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                                  QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Arial Narrow"),
                                  QStringLiteral("Liberation Sans Narrow"));
        return true;
    }();
    (void)done;
}

QFont PixelFont(const QString& family, int pixels) {
    SubstituteDesignFonts();
    QFont f(family);
    f.setPixelSize(pixels);
    return f;
}

QFont PixelFont(const QString& family, int pixels, bool bold) {
    QFont f = PixelFont(family, pixels);
    // Setting the weight, even to not bold, marks it as explicit, so the parent's weight no longer
    // applies.
    f.setBold(bold);
    return f;
}

QFont PlainQFont(const TFont& f) {
    QFont font(QString::fromStdString(f.Name));
    font.setPointSize(std::clamp(f.Size, kMinFontSize, kMaxFontSize));
    return font;
}

QFont ToQFont(const TFont& f) {
    QFont font = PlainQFont(f);
    font.setBold(f.Style.Contains(fsBold));
    font.setItalic(f.Style.Contains(fsItalic));
    font.setUnderline(f.Style.Contains(fsUnderline));
    font.setStrikeOut(f.Style.Contains(fsStrikeOut));
    return font;
}

TFont FromQFont(const QFont& font, const TFont& old) {
    // Starting from the old font keeps whatever is not overwritten below.
    TFont f = old;
    f.Name = font.family().toStdString();
    // pointSize is -1 for a font sized in pixels; the old size then stays.
    if (font.pointSize() > 0) f.Size = std::clamp(font.pointSize(), kMinFontSize, kMaxFontSize);
    // Cleared first, so styles switched off in the chosen font do not linger.
    f.Style = {};
    if (font.bold()) f.Style.Include(fsBold);
    if (font.italic()) f.Style.Include(fsItalic);
    if (font.underline()) f.Style.Include(fsUnderline);
    if (font.strikeOut()) f.Style.Include(fsStrikeOut);
    return f;
}

}  // namespace kep::ui
