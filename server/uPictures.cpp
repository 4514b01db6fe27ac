/*
 * Lists the pictures in a folder and, when there are none, draws a built-in set of scenes and
 * stores them there as JPEG files. PreparePictures ties the steps together: make the folder, list
 * it, draw if the list is empty. Each scene is a function that paints a canvas from back to front,
 * so the order of its calls decides what covers what. One generator with a fixed seed runs through
 * all scenes in turn, so a random call added to or taken from one scene also changes the scenes
 * after it.
 */
#include "server/uPictures.h"

#include "platform/uException.h"
#include "server/uCanvas.h"
#include "server/uNames.h"
#include "platform/uText.h"

#include "server/uSafeFile.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

namespace kep::server {

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 480;
constexpr int kHeight = 360;
constexpr double kPi = 3.14159265358979323846;

using TRandom = std::mt19937;

// The standard leaves the distribution's algorithm to the library, and the order in which call
// arguments are evaluated to the compiler, so the same seed can give other pictures in another
// build environment.
double Random(TRandom& r, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(r);
}

// The table's own length is used, so a colour can be added without another change, though that
// alters which colours the scenes get.
TRgb RandomColour(TRandom& r) {
    static constexpr TRgb kBright[] = {
        {230, 57, 70},  {244, 162, 97}, {233, 196, 106}, {42, 157, 143}, {69, 123, 157},
        {131, 56, 236}, {255, 0, 110},  {58, 134, 255},  {251, 86, 7},   {6, 214, 160}};
    return kBright[r() % std::size(kBright)];
}

void Stars(TCanvas& c, TRandom& r, int count, int maxY) {
    for (int i = 0; i < count; ++i)
        c.Circle(Random(r, 0, kWidth), Random(r, 0, maxY), Random(r, 0.6, 1.8), {255, 255, 230});
}

// All offsets scale with size: at 20, the right puff sits 18 to the right and 4 down with radius
// 16. The wide ellipse fills the gaps along the bottom.
void Cloud(TCanvas& c, double x, double y, double size) {
    const TRgb white{250, 250, 255};
    c.Circle(x, y, size, white);
    c.Circle(x + size * 0.9, y + size * 0.2, size * 0.8, white);
    c.Circle(x - size * 0.9, y + size * 0.25, size * 0.7, white);
    c.Ellipse(x, y + size * 0.5, size * 1.8, size * 0.5, white);
}

void Sunset(TCanvas& c, TRandom& r) {
    c.VerticalGradient(0, 220, {255, 94, 77}, {255, 200, 87});
    c.Circle(kWidth * Random(r, 0.3, 0.7), 200, 55, {255, 236, 140});
    for (int i = 0; i < 5; ++i) {
        // A hill may begin up to 40 pixels left of the canvas, so that the range does not always
        // start inside the left edge.
        const double x = Random(r, -40, kWidth), w = Random(r, 90, 180), h = Random(r, 60, 130);
        c.Triangle(x, 220, x + w, 220, x + w / 2, 220 - h, {92, 45, 80});
    }
    // Painted after the sun, which reaches down to 200 + 55 = 255, so that the part of the disc
    // below the horizon at 220 is hidden.
    c.VerticalGradient(220, kHeight, {180, 70, 90}, {40, 20, 60});
    for (int y = 232; y < kHeight; y += 14)
        c.Rect(kWidth / 2 - 60, y, kWidth / 2 + 60, y + 3, {255, 200, 120});
}

void Night(TCanvas& c, TRandom& r) {
    c.VerticalGradient(0, kHeight, {8, 12, 40}, {40, 40, 100});
    Stars(c, r, 140, 260);
    const double mx = Random(r, 80, 400);
    c.Circle(mx, 80, 40, {245, 240, 200});
    // A second circle in the sky's colour bites into the moon and leaves a crescent. The colour is
    // read 60 pixels right of the moon's centre, outside its radius of 40; mx stays below about
    // 400, so that column is inside the width of 480.
    c.Circle(mx + 16, 70, 36, c.At(static_cast<int>(mx) + 60, 70));
    // The centres lie below the canvas, so only the tops show, as hills: 380 - 120 puts the first
    // crest at 260, which is also where the stars stop.
    c.Ellipse(120, 380, 260, 120, {20, 50, 30});
    c.Ellipse(400, 400, 240, 130, {15, 40, 25});
}

void Ocean(TCanvas& c, TRandom& r) {
    c.VerticalGradient(0, 180, {135, 206, 250}, {225, 245, 255});
    Cloud(c, Random(r, 60, 200), 60, 22);
    Cloud(c, Random(r, 280, 420), 90, 18);
    for (int y = 180; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The sine is shifted from -1..1 to 0..1. Scaling it by the distance below 180 makes
            // the waves stronger toward the bottom: at the horizon the weight is 0.2 everywhere,
            // while at row 270 it swings between 0.2 and 0.7.
            const double wave = std::sin(x / 18.0 + y / 5.0) * 0.5 + 0.5;
            c.Plot(x, y, Mix({20, 90, 160}, {60, 160, 210}, wave * (y - 180) / 180.0 + 0.2));
        }
    // The boat spans bx - 50 to bx + 60, so this range keeps it between 50 and 420.
    const double bx = Random(r, 100, 360);
    c.Triangle(bx - 50, 200, bx + 50, 200, bx + 35, 220, {120, 60, 30});
    c.Rect(static_cast<int>(bx) - 2, 110, static_cast<int>(bx) + 2, 200, {80, 50, 30});
    c.Triangle(bx + 3, 115, bx + 3, 195, bx + 60, 195, {250, 250, 245});
}

void City(TCanvas& c, TRandom& r) {
    c.VerticalGradient(0, kHeight, {255, 126, 95}, {60, 40, 110});
    int x = 0;
    while (x < kWidth) {
        // Buildings are 30 to 79 wide and 80 to 279 high. Each step therefore moves x by at least
        // 34, which ends the loop, and the last building may run past the right edge.
        const int w = 30 + static_cast<int>(r() % 50), h = 80 + static_cast<int>(r() % 200);
        const TRgb body = Mix({30, 30, 50}, {70, 60, 90}, Random(r, 0, 1));
        c.Rect(x, kHeight - h, x + w, kHeight, body);
        // The bounds keep windows off the walls: a building 30 wide at x 0 gets columns at 5 and
        // 16, as 27 is no longer below 22. About one window in three is left dark.
        for (int wy = kHeight - h + 8; wy < kHeight - 10; wy += 16)
            for (int wx = x + 5; wx < x + w - 8; wx += 11)
                if (r() % 3) c.Rect(wx, wy, wx + 6, wy + 8, {255, 220, 120});
        x += w + 4;
    }
}

void Forest(TCanvas& c, TRandom& r) {
    c.VerticalGradient(0, 240, {170, 220, 255}, {230, 250, 230});
    c.Rect(0, 240, kWidth, kHeight, {70, 140, 60});
    for (int i = 0; i < 14; ++i) {
        const double x = Random(r, 0, kWidth), base = Random(r, 250, 340), h = Random(r, 90, 170);
        c.Rect(static_cast<int>(x) - 5, static_cast<int>(base) - 10, static_cast<int>(x) + 5,
               static_cast<int>(base) + 15, {100, 60, 30});
        const TRgb green = Mix({20, 100, 40}, {60, 160, 70}, Random(r, 0, 1));
        // Three triangles with ever higher and narrower bases make a stepped outline: with h 140
        // the bases rise by 40 each, and half the width goes 35, 28, 21.
        for (int k = 0; k < 3; ++k)
            c.Triangle(x - 35 + k * 7, base - k * h / 3.5, x + 35 - k * 7, base - k * h / 3.5, x,
                       base - h + k * 10, green);
    }
}

void Desert(TCanvas& c, TRandom& r) {
    c.VerticalGradient(0, 220, {255, 180, 80}, {255, 235, 170});
    c.Circle(Random(r, 300, 420), 70, 35, {255, 250, 220});
    c.Rect(0, 220, kWidth, kHeight, {240, 200, 120});
    c.Ellipse(120, 330, 300, 120, {230, 180, 100});
    c.Ellipse(400, 360, 260, 130, {210, 160, 80});
    const double x = Random(r, 120, 260);
    const TRgb cactus{50, 130, 70};
    c.Rect(static_cast<int>(x) - 10, 170, static_cast<int>(x) + 10, 290, cactus);
    c.Circle(x, 170, 10, cactus);
    // Each arm is two rectangles, one out from the trunk and one upright. They share their lower
    // edge, 222 on the left and 242 on the right, so the elbow is square.
    c.Rect(static_cast<int>(x) - 40, 210, static_cast<int>(x) - 10, 222, cactus);
    c.Rect(static_cast<int>(x) - 40, 185, static_cast<int>(x) - 28, 222, cactus);
    c.Rect(static_cast<int>(x) + 10, 230, static_cast<int>(x) + 38, 242, cactus);
    c.Rect(static_cast<int>(x) + 26, 200, static_cast<int>(x) + 38, 242, cactus);
}

void Balloons(TCanvas& c, TRandom& r) {
    c.VerticalGradient(0, kHeight, {120, 190, 255}, {200, 235, 255});
    Cloud(c, 380, 280, 30);
    for (int i = 0; i < 9; ++i) {
        const double x = Random(r, 40, 440), y = Random(r, 50, 230);
        // The string hangs from the balloon's lowest point, 30 below its centre, and balloons
        // drawn later may cover it.
        c.Line(x, y + 30, x + Random(r, -20, 20), y + 110, 1.5, {90, 90, 90});
        c.Ellipse(x, y, 24, 30, RandomColour(r));
        c.Circle(x - 8, y - 10, 5, {255, 255, 255});
    }
}

void Underwater(TCanvas& c, TRandom& r) {
    c.VerticalGradient(0, kHeight, {30, 160, 200}, {5, 40, 90});
    for (int i = 0; i < 7; ++i) {
        const double x = Random(r, 40, 440), y = Random(r, 60, 300), s = Random(r, 14, 30);
        const TRgb body = RandomColour(r);
        // The tail's tip is at x + s and the body reaches x + 1.2 s, so the ellipse painted next
        // hides the joint.
        c.Triangle(x + s, y, x + s * 1.8, y - s * 0.7, x + s * 1.8, y + s * 0.7, body);
        c.Ellipse(x, y, s * 1.2, s * 0.7, body);
        c.Circle(x - s * 0.6, y - s * 0.15, s * 0.15, {255, 255, 255});
    }
    for (int i = 0; i < 25; ++i) {
        const double x = Random(r, 0, kWidth), y = Random(r, 0, kHeight), s = Random(r, 3, 9);
        // The smallest s is 3, which keeps the inner radius at 1.5 or more.
        c.Ring(x, y, s - 1.5, s, {200, 240, 255});
    }
    for (int x = 10; x < kWidth; x += 37)
        c.Line(x, kHeight, x + Random(r, -15, 15), kHeight - Random(r, 40, 110), 6, {40, 140, 60});
}

void Snowman(TCanvas& c, TRandom& r) {
    c.VerticalGradient(0, kHeight, {150, 180, 220}, {220, 230, 245});
    c.Ellipse(kWidth / 2.0, 380, 400, 110, {250, 250, 255});
    const double x = Random(r, 180, 300);
    // The three balls overlap so that no gap shows: the lowest begins at 200 where the middle one
    // ends at 214, and that begins at 126 where the head ends at 132.
    c.Circle(x, 260, 60, {255, 255, 255});
    c.Circle(x, 170, 44, {255, 255, 255});
    c.Circle(x, 100, 32, {255, 255, 255});
    c.Rect(static_cast<int>(x) - 26, 64, static_cast<int>(x) + 26, 72, {30, 30, 30});
    c.Rect(static_cast<int>(x) - 18, 30, static_cast<int>(x) + 18, 66, {30, 30, 30});
    c.Triangle(x, 100, x, 110, x + 34, 106, {255, 140, 0});
    c.Circle(x - 11, 92, 4, {20, 20, 20});
    c.Circle(x + 11, 92, 4, {20, 20, 20});
    // Snow comes last, so flakes also fall in front of the figure.
    for (int i = 0; i < 60; ++i)
        c.Circle(Random(r, 0, kWidth), Random(r, 0, kHeight), Random(r, 1, 3), {255, 255, 255});
}

void Abstract(TCanvas& c, TRandom& r) {
    const TRgb a = RandomColour(r), b{250, 245, 235};
    // x and y are multiples of 40, so the sum divided by 40 goes up by one from a tile to its
    // neighbour and the colours alternate: the tile at 0, 0 gets b, the one at 40, 0 gets a.
    for (int y = 0; y < kHeight; y += 40)
        for (int x = 0; x < kWidth; x += 40)
            c.Rect(x, y, x + 40, y + 40, ((x + y) / 40) % 2 ? a : b);
    for (int i = 0; i < 6; ++i)
        c.Circle(Random(r, 0, kWidth), Random(r, 0, kHeight), Random(r, 25, 80), RandomColour(r));
    for (int i = 0; i < 3; ++i)
        c.Triangle(Random(r, 0, kWidth), Random(r, 0, kHeight), Random(r, 0, kWidth),
                   Random(r, 0, kHeight), Random(r, 0, kWidth), Random(r, 0, kHeight),
                   RandomColour(r));
}

void Rainbow(TCanvas& c, TRandom& r) {
    c.VerticalGradient(0, kHeight, {110, 180, 250}, {210, 235, 255});
    static constexpr TRgb kBands[] = {{228, 3, 3},  {255, 140, 0}, {255, 237, 0},
                                      {0, 128, 38}, {0, 77, 255},  {117, 7, 135}};
    // Each band is 16 wide and begins where the one before it ended, so six bands run from 220 in
    // to 124, with the table's first colour outermost.
    double outer = 220;
    for (TRgb band : kBands) {
        c.Ring(kWidth / 2.0, 330, outer - 16, outer, band, true);
        outer -= 16;
    }
    // The rings are centred at 330, so grass from 300 down hides their feet. The clouds follow, to
    // sit on top of both ends.
    c.Rect(0, 300, kWidth, kHeight, {90, 170, 80});
    Cloud(c, Random(r, 40, 120), 300, 30);
    Cloud(c, Random(r, 360, 440), 300, 30);
}

void Planet(TCanvas& c, TRandom& r) {
    c.Rect(0, 0, kWidth, kHeight, {5, 5, 20});
    Stars(c, r, 180, kHeight);
    const double x = Random(r, 180, 300), y = Random(r, 150, 210);
    // Discs shrink from radius 70 to 1 while each centre moves 0.3 up and left, so the light
    // colour gathers there and the flat disc looks like a lit ball.
    for (int k = 0; k < 70; ++k)
        c.Circle(x - k * 0.3, y - k * 0.3, 70 - k, Mix({150, 70, 40}, {250, 200, 120}, k / 70.0));
    // The ring is a chain of dots. Steps of 0.002 move at most 120 * 0.002 = 0.24 pixels, far less
    // than the dot's radius of 2.5, so no gaps show.
    for (double t = 0; t < 2 * kPi; t += 0.002) {
        const double rx = 120, ry = 26;
        const double px = x + rx * std::cos(t), py = y + ry * std::sin(t);
        // y grows downward, so a negative sine is the upper, far half. At the top of the ellipse a
        // point is 26 from the centre and skipped; near the ends it is almost 120 away and drawn.
        if (std::sin(t) < 0 && std::hypot(px - x, py - y) < 70) continue;  // behind the planet
        c.Circle(px, py, 2.5, {220, 200, 160});
    }
    c.Circle(Random(r, 40, 120), Random(r, 40, 120), 12, {180, 180, 200});
}

struct TScene {
    const char* Name;
    void (*Draw)(TCanvas&, TRandom&);
};

// A name here must pass IsSafeFileName and IsPictureName, or ListPictures would not find the
// stored file on the next start.
constexpr TScene kScenes[] = {
    {"scene01-sunset.jpg", Sunset},     {"scene02-night.jpg", Night},
    {"scene03-ocean.jpg", Ocean},       {"scene04-city.jpg", City},
    {"scene05-forest.jpg", Forest},     {"scene06-desert.jpg", Desert},
    {"scene07-balloons.jpg", Balloons}, {"scene08-underwater.jpg", Underwater},
    {"scene09-snowman.jpg", Snowman},   {"scene10-abstract.jpg", Abstract},
    {"scene11-rainbow.jpg", Rainbow},   {"scene12-planet.jpg", Planet},
};

}  // namespace

// Judges the name alone, not the content. Case is ignored and something must stand before the
// ending: "Cat.JPG" passes, ".jpg" does not.
bool IsPictureName(const std::string& name) {
    const std::string lower = LowerAscii(name);
    for (const char* ext : {".jpg", ".jpeg", ".png", ".gif", ".bmp"})
        if (lower.size() > std::strlen(ext) && lower.ends_with(ext)) return true;
    return false;
}

std::vector<std::string> ListPictures(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a folder that can't be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // Links could lead out of the folder; the web side would refuse them anyway.
        if (!entry.is_symlink(error) && entry.is_regular_file(error) && IsSafeFileName(name) &&
            IsPictureName(name))
            names.push_back(name);
    }
    // Directory order is unspecified, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// Returns the names in table order. The first failure throws, and pictures written before it stay
// in the folder.
std::vector<std::string> DrawDefaultPictures(const std::string& folder) {
    std::vector<std::string> names;
    TRandom random(20240601);
    for (const TScene& scene : kScenes) {
        TCanvas canvas(kWidth, kHeight);
        scene.Draw(canvas, random);
        const std::string path = (fs::path(folder) / scene.Name).string();
        std::string jpeg;
        // The encoder hands over its output in pieces, so they are appended to the string that
        // context points to. The lambda must capture nothing, or it would not convert to the plain
        // function pointer the C library takes.
        const auto append = [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        };
        // 3 is the bytes per pixel and 90 the JPEG quality out of 100. The encoder reads 480 * 360
        // * 3 = 518400 bytes, so the canvas must have exactly this size and layout.
        if (!stbi_write_jpg_to_func(append, &jpeg, kWidth, kHeight, 3, canvas.Pixels().data(), 90))
            throw Exception("cannot draw the picture \"" + path + "\"");
        try {
            WriteFileSafely(path, jpeg, 0644);
        } catch (const ESafeFile& e) {
            throw Exception("cannot write the picture \"" + path + "\": " + e.what());
        }
        names.push_back(scene.Name);
    }
    return names;
}

// A single listed picture is enough to keep the built-in ones out, so they are not mixed into a
// folder someone has filled. An existing folder is fine; one that can't be created throws.
std::vector<std::string> PreparePictures(const std::string& folder) {
    fs::create_directories(folder);
    std::vector<std::string> names = ListPictures(folder);
    if (names.empty()) names = DrawDefaultPictures(folder);
    return names;
}

}  // namespace kep::server
