#pragma once
// The fonts the windows are built with: a family at a pixel size, and the profile's stored
// fonts as Qt fonts and back.
#include "storage/uUserProfile.h"

#include <QFont>

namespace kep::ui {

// The design's fonts ("MS Sans Serif", "Arial", "Arial Narrow") by the metric-compatible
// families that stand for them; done once, by the first font made here.
void SubstituteDesignFonts();
// family at pixels; the weight is left to the parent's font.
QFont PixelFont(const QString& family, int pixels);
// family at pixels, bold or not (the weight is fixed, not taken from the parent).
QFont PixelFont(const QString& family, int pixels, bool bold);

// A stored font's family at its point size (kept in the stored range), without its styles.
QFont PlainQFont(const TFont& font);
// A stored font with its styles.
QFont ToQFont(const TFont& font);
// The chosen font over the stored one: its colour stays (the font dialog has none).
TFont FromQFont(const QFont& font, const TFont& old);

}  // namespace kep::ui
