#pragma once
// A small RGB raster with the few shapes the default round pictures are drawn from.
#include <cstdint>
#include <vector>

namespace kep::server {

struct TRgb {
    uint8_t R = 0, G = 0, B = 0;
};

TRgb Mix(TRgb a, TRgb b, double t);  // t = 0 gives a, 1 gives b

class TCanvas {
public:
    TCanvas(int width, int height);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    const std::vector<uint8_t>& Pixels() const { return FPixels; }  // RGB rows, top first

    void Plot(int x, int y, TRgb colour);
    TRgb At(int x, int y) const;
    void VerticalGradient(int top, int bottom, TRgb from, TRgb to);
    void Rect(int x0, int y0, int x1, int y1, TRgb colour);  // x1, y1 excluded
    void Ellipse(double cx, double cy, double rx, double ry, TRgb colour);
    void Circle(double cx, double cy, double r, TRgb colour) { Ellipse(cx, cy, r, r, colour); }
    // Between the two radii; only the part above cy when upperHalf.
    void Ring(double cx, double cy, double inner, double outer, TRgb colour,
              bool upperHalf = false);
    void Triangle(double x0, double y0, double x1, double y1, double x2, double y2, TRgb colour);
    void Line(double x0, double y0, double x1, double y1, double width, TRgb colour);

private:
    int FWidth;
    int FHeight;
    std::vector<uint8_t> FPixels;
};

}  // namespace kep::server
