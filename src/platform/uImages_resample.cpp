// The triangle-filter resampler of uImages.
#include "uImages.h"

#include <algorithm>
#include <cmath>

namespace kep {

namespace {

// One source pixel's share in a destination pixel. Index is already clamped into the source, so
// the passes read it unchecked, and one list may hold the same Index several times near an edge.
struct TTap {
    int Index;
    float Weight;
};

// For every destination pixel along one axis, the source pixels it takes and their
// normalised weights. When reducing, the filter is widened by the reduction factor so
// that every source pixel contributes.
std::vector<std::vector<TTap>> Taps(int sourceSize, int destSize, double radius) {
    const double scale = static_cast<double>(destSize) / sourceSize;
    // Enlarging keeps the radius in source pixels; reducing 4 pixels to 2 (scale 0.5) with radius
    // 1 gives support 2.
    const double support = radius * (scale < 1.0 ? 1.0 / scale : 1.0);
    std::vector<std::vector<TTap>> taps(static_cast<std::size_t>(destSize));
    for (int i = 0; i < destSize; ++i) {
        // The half-pixel shifts align pixel centres: in that 4 to 2 case destination 0 sits at 0.5
        // / 0.5 - 0.5 = 0.5, midway between source pixels 0 and 1, and j runs from -1 to 2.
        const double centre = (i + 0.5) / scale - 0.5;
        const int first = static_cast<int>(std::ceil(centre - support));
        const int last = static_cast<int>(std::floor(centre + support));
        auto& list = taps[static_cast<std::size_t>(i)];
        double sum = 0.0;
        for (int j = first; j <= last; ++j) {
            const double weight = 1.0 - std::fabs(centre - j) / support;
            if (weight <= 0.0) continue;
            // The weight comes from the unclamped j, so positions outside the source add to the
            // edge pixel: above, j = -1 gives its 0.25 to pixel 0.
            list.push_back({std::clamp(j, 0, sourceSize - 1), static_cast<float>(weight)});
            sum += weight;
        }
        if (list.empty()) {
            // A filter narrower than the pixel spacing: take the nearest pixel.
            const int nearest = static_cast<int>(std::lround(centre));
            list.push_back({std::clamp(nearest, 0, sourceSize - 1), 1.0f});
            continue;
        }
        // Weights 0.25, 0.75, 0.75, 0.25 sum to 2 and become 0.125, 0.375, 0.375, 0.125. A total
        // of 1 keeps flat areas and edges at their brightness.
        for (TTap& tap : list) tap.Weight = static_cast<float>(tap.Weight / sum);
    }
    return taps;
}

uint8_t ToByte(float value) {
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

TBitmap32 ResampleTriangle(const TBitmap32& source, int width, int height, double radius) {
    if (source.Empty()) throw Exception("Cannot resample an empty bitmap");
    // Pixels and the sides are public fields that can disagree, and Pixel() does no bounds check.
    if (source.Pixels.size() != static_cast<std::size_t>(source.Width) * source.Height * 4)
        throw Exception("Bitmap pixels do not match its size");
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide)
        throw Exception("Invalid resample size");
    // Written as a negation so that NaN is refused too.
    if (!(radius > 0.0)) throw Exception("Invalid filter radius");

    const auto columns = Taps(source.Width, width, radius);
    const auto rows = Taps(source.Height, height, radius);

    // Horizontal pass: source rows, destination columns.
    std::vector<float> middle(static_cast<std::size_t>(source.Height) * width * 4);
    // Results stay float here, so rounding happens only once, after the vertical pass.
    for (int y = 0; y < source.Height; ++y) {
        float* out = &middle[static_cast<std::size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x, out += 4) {
            float acc[4] = {0, 0, 0, 0};
            for (const TTap& tap : columns[static_cast<std::size_t>(x)]) {
                const uint8_t* p = source.Pixel(tap.Index, y);
                for (int c = 0; c < 4; ++c) acc[c] += tap.Weight * p[c];
            }
            std::copy(acc, acc + 4, out);
        }
    }

    // Vertical pass into the destination.
    TBitmap32 result(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (const TTap& tap : rows[static_cast<std::size_t>(y)]) {
                // Here tap.Index is a source row, while x is already a destination column.
                const float* p = &middle[(static_cast<std::size_t>(tap.Index) * width + x) * 4];
                for (int c = 0; c < 4; ++c) acc[c] += tap.Weight * p[c];
            }
            uint8_t* out = result.Pixel(x, y);
            for (int c = 0; c < 4; ++c) out[c] = ToByte(acc[c]);
        }
    }
    return result;
}

}  // namespace kep
