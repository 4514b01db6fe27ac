/*
 * Draws filled shapes into an array of RGB bytes. Shapes cut their bounding box to the canvas,
 * test the pixels in it and set those that belong through Plot, so they may lie partly or wholly
 * outside. Round shapes and triangles test the pixel's centre, x + 0.5 and y + 0.5. Colours are
 * opaque: a later shape replaces what lies under it.
 */
#include "server/uCanvas.h"

#include <algorithm>
#include <cmath>

namespace kep::server {

TRgb Mix(TRgb a, TRgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    // y - x is an int and may be negative: from 200 to 100 at t = 0.25 gives 175.
    const auto channel = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::lround(x + (y - x) * t));
    };
    return {channel(a.R, b.R), channel(a.G, b.G), channel(a.B, b.B)};
}

TCanvas::TCanvas(int width, int height)
    : FWidth(width),
      FHeight(height),
      FPixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0) {}

void TCanvas::Plot(int x, int y, TRgb colour) {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
    // On a canvas 10 wide, (2, 1) starts at (1 * 10 + 2) * 3 = 36.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) +
                            static_cast<std::size_t>(x)) *
                           3;
    FPixels[at] = colour.R;
    FPixels[at + 1] = colour.G;
    FPixels[at + 2] = colour.B;
}

TRgb TCanvas::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return {};
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) +
                            static_cast<std::size_t>(x)) *
                           3;
    return {FPixels[at], FPixels[at + 1], FPixels[at + 2]};
}

void TCanvas::VerticalGradient(int top, int bottom, TRgb from, TRgb to) {
    // One less than the number of rows, so the last row gets exactly the end colour: five rows
    // have t = 0, 0.25, 0.5, 0.75 and 1. t counts from the uncut top, so a gradient that starts
    // above the canvas keeps its slope. A single row gets the start colour.
    const int span = std::max(1, bottom - top - 1);
    for (int y = std::max(0, top); y < std::min(FHeight, bottom); ++y) {
        const TRgb c = Mix(from, to, static_cast<double>(y - top) / span);
        for (int x = 0; x < FWidth; ++x) Plot(x, y, c);
    }
}

void TCanvas::Rect(int x0, int y0, int x1, int y1, TRgb colour) {
    for (int y = std::max(0, y0); y < std::min(FHeight, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(FWidth, x1); ++x) Plot(x, y, colour);
}

void TCanvas::Ellipse(double cx, double cy, double rx, double ry, TRgb colour) {
    if (rx <= 0 || ry <= 0) return;
    const int y0 = static_cast<int>(std::floor(cy - ry)), y1 = static_cast<int>(std::ceil(cy + ry));
    const int x0 = static_cast<int>(std::floor(cx - rx)), x1 = static_cast<int>(std::ceil(cx + rx));
    for (int y = std::max(0, y0); y <= std::min(FHeight - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(FWidth - 1, x1); ++x) {
            // A circle of radius 1 at (5, 5) fills four pixels: their centres lie 0.5 away on each
            // axis, and 0.25 + 0.25 is within 1.
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) Plot(x, y, colour);
        }
}

void TCanvas::Ring(double cx, double cy, double inner, double outer, TRgb colour, bool upperHalf) {
    const int y0 = static_cast<int>(std::floor(cy - outer));
    const int y1 = upperHalf ? static_cast<int>(cy) : static_cast<int>(std::ceil(cy + outer));
    for (int y = std::max(0, y0); y <= std::min(FHeight - 1, y1); ++y)
        for (int x = std::max(0, static_cast<int>(cx - outer));
             x <= std::min(FWidth - 1, static_cast<int>(cx + outer)); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d >= inner && d <= outer) Plot(x, y, colour);
        }
}

void TCanvas::Triangle(double x0, double y0, double x1, double y1, double x2, double y2,
                       TRgb colour) {
    const auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    // Twice the signed area; the sign depends on the order of the corners. Dividing by it makes a,
    // b and c positive inside for either order, and they add up to 1. Zero means the corners lie
    // on one line, and nothing is drawn.
    const double area = edge(x0, y0, x1, y1, x2, y2);
    if (area == 0) return;
    const int minX = std::max(0, static_cast<int>(std::floor(std::min({x0, x1, x2}))));
    const int maxX = std::min(FWidth - 1, static_cast<int>(std::ceil(std::max({x0, x1, x2}))));
    const int minY = std::max(0, static_cast<int>(std::floor(std::min({y0, y1, y2}))));
    const int maxY = std::min(FHeight - 1, static_cast<int>(std::ceil(std::max({y0, y1, y2}))));
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double a = edge(x1, y1, x2, y2, px, py) / area;
            const double b = edge(x2, y2, x0, y0, px, py) / area;
            const double c = edge(x0, y0, x1, y1, px, py) / area;
            if (a >= 0 && b >= 0 && c >= 0) Plot(x, y, colour);
        }
}

void TCanvas::Line(double x0, double y0, double x1, double y1, double width, TRgb colour) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    // A length of 10 gives 11 circles, so the line has round ends that reach width / 2 past both
    // points. max(1, ...) avoids a division by zero when the line is shorter than one pixel.
    const int steps = std::max(1, static_cast<int>(length));
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        Circle(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, colour);
    }
}

}  // namespace kep::server
