#include "ui/look/uContrast.h"

#include <algorithm>
#include <cmath>

namespace kep::ui {

namespace {
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
} // namespace

double RelativeLuminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Readable(const QColor& text, const QColor& background, double ratio) {
    if (ContrastRatio(text, background) >= ratio) return text;
    // Towards the end with more contrast to the background; white on a mid grey can fall
    // short where black does not.
    const QColor white(255, 255, 255), black(0, 0, 0);
    const QColor target = ContrastRatio(white, background) >= ContrastRatio(black, background) ? white : black;
    const QColor from = text.toRgb();
    const auto mix = [&](double share) {
        const auto ch = [share](float a, float b) { return static_cast<float>(a + (b - a) * share); };
        // 8 bits a channel, as a style sheet and a picture keep it.
        return QColor::fromRgb(QColor::fromRgbF(ch(from.redF(), target.redF()), ch(from.greenF(), target.greenF()),
                                                ch(from.blueF(), target.blueF()))
                                   .rgb());
    };
    double low = 0, high = 1;
    for (int step = 0; step < 20; ++step) {
        const double mid = (low + high) / 2;
        if (ContrastRatio(mix(mid), background) >= ratio) high = mid;
        else low = mid;
    }
    QColor out = mix(high);
    // 8-bit rounding may land a hair under: one more step out.
    while (ContrastRatio(out, background) < ratio && high < 1) out = mix(high = std::min(1.0, high + 0.01));
    return out;
}

bool ChosenColourUnreadable(const QColor& chosen, const QColor& background) {
    return ContrastRatio(chosen, background) < kLargeContrast;
}

QColor PlayerTextColour(const QColor& chosen, bool isDefault, const QColor& skinText,
                        const QColor& background) {
    if (isDefault || ChosenColourUnreadable(chosen, background)) return Readable(skinText, background);
    return chosen;
}

} // namespace kep::ui
