#pragma once
// Contrast of two colours as readers measure it (the relative-luminance ratio, 1 to 21),
// and the colour a text is drawn in so that it reads on its background.
#include <QColor>

namespace kep::ui {

// Body text reads from 4.5:1; disabled texts and large headings from 3:1.
inline constexpr double kBodyContrast = 4.5;
inline constexpr double kLargeContrast = 3.0;

double RelativeLuminance(const QColor& c);
double ContrastRatio(const QColor& a, const QColor& b);

// text when it reaches ratio on background; else text moved towards black or white
// (whichever the background leaves more room for) just far enough to reach it, so the
// skin's hue stays.
QColor Readable(const QColor& text, const QColor& background, double ratio = kBodyContrast);

// The colour a text the player set the colour of is drawn in: the skin's text colour while
// the player's colour is still the default one, or when the chosen one falls under 3:1 on
// the background; else the player's colour.
QColor PlayerTextColour(const QColor& chosen, bool isDefault, const QColor& skinText,
                        const QColor& background);
// Whether a colour the player chose gives way to the skin's text colour on background.
bool ChosenColourUnreadable(const QColor& chosen, const QColor& background);

}  // namespace kep::ui
