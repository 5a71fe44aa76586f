// The sample library: cursors at every bit depth a cursor file can hold, one with several
// sizes, and two animations, one of which shows some frames more than once.
#include <algorithm>
#include <cmath>
#include <functional>

#include "art.h"
#include "shapes.h"

namespace art {

namespace {

constexpr int kSize = 32;
constexpr double kPi = 3.14159265358979323846;

Bytes Cursor(std::vector<IconImage> images)
{
    return IconFile(IconKind::Cursor, images);
}

// The solid pixel that reaches furthest to the upper left: where a pointer's hot spot goes.
// Faint edge pixels of a 32-bit image do not count: the eye places the tip where it is solid.
IconImage AtTip(DibImage image)
{
    int best_x = 0, best_y = 0, best = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const size_t at = static_cast<size_t>(y) * image.width + x;
            const bool solid = image.bits == 32 ? image.xor_[at] >> 24 >= 128 : !image.and_[at];
            if (solid && (best < 0 || x + y < best)) {
                best = x + y;
                best_x = x;
                best_y = y;
            }
        }
    return IconImage{std::move(image), best_x, best_y};
}

std::vector<int> Pick(const std::function<int(Point)> &choose)
{
    std::vector<int> choice;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            choice.push_back(choose(Point{x + 0.5, y + 0.5}));
    return choice;
}

// Rings the drawn pixels with a one-pixel border, so that the shape shows on any screen.
void AddBorder(std::vector<int> &choice, int index)
{
    const std::vector<int> before = choice;
    auto drawn = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < kSize && y < kSize && before[y * kSize + x] >= 0;
    };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (before[y * kSize + x] == kClear &&
                (drawn(x - 1, y) || drawn(x + 1, y) || drawn(x, y - 1) || drawn(x, y + 1)))
                choice[y * kSize + x] = index;
}

// A pointer in black and white: the pixels whose centres the outline holds are white, and
// a one-pixel black border rings them.
Bytes MonoArrow()
{
    const Region pointer = Polygon(PointerCorners(Point{1.02, 1.0}, 1.0));
    std::vector<int> choice = Pick([&](Point p) { return pointer(p) ? 1 : int{kClear}; });
    AddBorder(choice, 0);
    choice[0] = 0;  // the border's corner pixel, so that the tip ends in a point
    return Cursor({AtTip(IndexedImage(kSize, kSize, 1, {{0, 0, 0}, {255, 255, 255}}, choice))});
}

// The text beam, made only of inverted pixels so that it shows on black and white alike.
Bytes TextBeam()
{
    std::vector<int> choice(kSize * kSize, kClear);
    auto invert = [&](int x, int y) { choice[y * kSize + x] = kInvert; };
    for (int y = 8; y <= 23; ++y)
        invert(15, y);
    for (const int y : {7, 24})
        for (const int x : {12, 13, 14, 16, 17, 18})
            invert(x, y);
    invert(14, 15);  // the crossbar that marks the line's middle
    invert(16, 15);
    return Cursor({IconImage{IndexedImage(kSize, kSize, 1, {{0, 0, 0}, {255, 255, 255}}, choice), 15, 15}});
}

// A pencil in the 16 standard colours, writing a dashed line of inverted pixels.
Bytes Pencil()
{
    enum { Black = 0, Olive = 3, Silver = 7, Grey = 8, Red = 9, DarkRed = 1, Yellow = 11, White = 15 };
    const Point tip{1.5, 30.5};
    const double width = 3.6;
    std::vector<int> choice = Pick([&](Point p) {
        const double dx = p.x - tip.x, dy = p.y - tip.y;
        const double u = (dx - dy) / std::sqrt(2.0);  // along the pencil, from the tip
        const double v = (dx + dy) / std::sqrt(2.0);  // across it; positive is the lower side
        if (u < 0)
            return int{kClear};
        if (u <= 9) {
            if (std::abs(v) > u * width / 9)
                return int{kClear};
            if (u <= 3.2)
                return v > 0 ? int{Grey} : int{Black};
            return v > 0.8 ? int{Silver} : int{White};
        }
        if (std::abs(v) > width)
            return int{kClear};
        if (u <= 27)
            return v > 1.3 ? int{Olive} : int{Yellow};
        if (u <= 31)
            return std::fmod(u, 2.0) < 1.0 ? int{Grey} : int{Silver};
        if (u <= 34.5 || std::hypot(u - 34.5, v) <= width)
            return v > 1.3 ? int{DarkRed} : int{Red};
        return int{kClear};
    });
    AddBorder(choice, Black);
    for (int x = 5; x < kSize - 2; ++x)
        if ((x - 5) % 5 < 3 && choice[31 * kSize + x] == kClear)
            choice[31 * kSize + x] = kInvert;
    return Cursor({AtTip(IndexedImage(kSize, kSize, 4, VgaPalette(), choice))});
}

// A leaf whose point is the hot spot, in up to 256 colours.
Bytes Leaf()
{
    Canvas c(kSize, kSize, 1.0);
    // The leaf is the overlap of two discs; its points lie at (2, 2) and (25, 25).
    const double radius = 24.0, rim = 1.2;
    const Point a{25.0, 2.0}, b{2.0, 25.0};
    const Region leaf = Intersect(Circle(a, radius), Circle(b, radius));
    const Region edge = Intersect(Circle(a, radius + rim), Circle(b, radius + rim));
    c.Fill(Stroke({{22, 22}, {30, 30}}, 1.3), Solid(Rgb(60, 90, 30)));
    c.Fill(edge, Solid(Rgb(24, 78, 30)));
    c.Fill(leaf, Linear(Point{4, 4}, Rgb(170, 222, 90), Point{24, 24}, Rgb(40, 140, 50)));
    // Sunlight from the upper right.
    c.Fill(Intersect(leaf, Circle(Point{18, 6}, 10)), Solid(Rgb(255, 255, 200, 0.18f)));
    std::vector<Region> veins = {Stroke({{3.5, 3.5}, {24, 24}}, 0.55)};
    for (int i = 0; i < 4; ++i) {
        const double t = 7.0 + 4.0 * i;
        const double reach = 4.8 - 0.5 * std::abs(i - 1.5);
        veins.push_back(Stroke({{t, t}, {t + reach * 0.3, t - reach}}, 0.4));
        veins.push_back(Stroke({{t, t}, {t - reach, t + reach * 0.3}}, 0.4));
    }
    c.Fill(Intersect(leaf, Union(std::move(veins))), Solid(Rgb(220, 245, 170, 0.8f)));
    return Cursor({AtTip(FittedPaletteImage(c, 8))});
}

// The four-way arrow of moving things, opaque pixels only: 24 bits have no alpha.
Bytes Move()
{
    Canvas c(kSize, kSize, 1.0);
    const Point centre{16.0, 16.0};
    std::vector<Point> cross;
    // One quarter turn of the outline, repeated four times round the centre.
    const std::vector<Point> quarter = {{2.0, -2.0}, {8.5, -2.0}, {8.5, -5.8}, {14.2, 0.0},
                                        {8.5, 5.8},  {8.5, 2.0}};
    for (int turn = 0; turn < 4; ++turn) {
        const double angle = turn * kPi / 2;
        const double cs = std::round(std::cos(angle)), sn = std::round(std::sin(angle));
        for (const Point &p : quarter)
            cross.push_back(Point{centre.x + p.x * cs - p.y * sn, centre.y + p.x * sn + p.y * cs});
    }
    c.Fill(Offset(cross, 1.2), Solid(Rgb(12, 34, 86)));
    c.Fill(Polygon(cross), Radial(centre, 15, Rgb(120, 190, 255), Rgb(24, 84, 196)));
    c.Fill(Circle(centre, 2.2), Solid(Rgb(255, 255, 255)));
    return Cursor({IconImage{TrueColourImage(c, 24), 16, 16}});
}

// The pointer with a gradient fill, a one-pixel rim and a soft shadow: the 32-bit look.
Canvas ShadedPointer(int size, Colour light, Colour dark, Colour rim)
{
    Canvas c(size, size, 32.0 / size);
    const double px = c.Unit();
    const Point tip{1.2, 1.2};
    const std::vector<Point> pointer = PointerCorners(tip, 1.0);
    c.FillBlurred(Translate(Offset(pointer, px), 1.2, 1.8), Solid(Rgb(0, 0, 0)), 1.4 / px, 0.4);
    c.Fill(Offset(pointer, px), Solid(rim));
    c.Fill(Polygon(pointer), Linear(tip, light, Point{tip.x + 8, tip.y + 24}, dark));
    return c;
}

// White with a black rim, as pointers usually are.
Bytes SoftArrow()
{
    return Cursor({AtTip(TrueColourImage(
        ShadedPointer(kSize, Rgb(255, 255, 255), Rgb(222, 226, 232), Rgb(0, 0, 0)), 32))});
}

// The green pointer at three sizes, so that large-cursor settings get a sharp picture.
Bytes FernPointer()
{
    std::vector<IconImage> images;
    for (const int size : {16, 32, 48})
        images.push_back(AtTip(TrueColourImage(
            ShadedPointer(size, Rgb(150, 226, 120), Rgb(20, 120, 56), Rgb(8, 52, 24)), 32)));
    return Cursor(images);
}

// A ring of dots with one bright head chasing round; eight frames make one turn.
Bytes Busy()
{
    Animation a;
    a.title = "Busy";
    a.artist = "Fernhold";
    a.rate = 5;
    const Point centre{16.0, 16.0};
    for (int frame = 0; frame < 8; ++frame) {
        Canvas c(kSize, kSize, 1.0);
        for (int dot = 0; dot < 8; ++dot) {
            const int age = (frame - dot + 8) % 8;
            const double angle = -kPi / 2 + dot * kPi / 4;
            const Point at{centre.x + 10.5 * std::cos(angle), centre.y + 10.5 * std::sin(angle)};
            const double r = 3.4 - 0.18 * age;
            c.Fill(Circle(at, r + 0.9), Solid(Rgb(10, 50, 24, static_cast<float>(1.0 - 0.09 * age))));
            c.Fill(Circle(at, r), Solid(Mix(Rgb(40, 170, 70), Rgb(200, 240, 190), age / 7.0)));
        }
        a.frames.push_back(Cursor({IconImage{TrueColourImage(c, 32), 16, 16}}));
    }
    a.rates.assign(8, 5);
    return AniFile(a);
}

// The pointer with a leaf that unfurls and folds again: four frames, played forward and
// back by a sequence, the fullest leaf held a little longer.
Bytes Sprout()
{
    Animation a;
    a.title = "Sprout";
    a.artist = "Fernhold";
    a.rate = 7;
    for (int frame = 0; frame < 4; ++frame) {
        Canvas c = ShadedPointer(kSize, Rgb(255, 255, 255), Rgb(222, 226, 232), Rgb(0, 0, 0));
        const double grow = 0.45 + 0.18 * frame;
        const Point base{19.5, 30.0};
        const Point point{base.x + 11.0 * grow, base.y - 13.0 * grow};
        const Point mid{(base.x + point.x) / 2, (base.y + point.y) / 2};
        const double length = std::hypot(point.x - base.x, point.y - base.y);
        const double angle = std::atan2(point.y - base.y, point.x - base.x);
        const Region leaf = Ellipse(mid, length / 2, length * 0.26, angle);
        const Region rim = Ellipse(mid, length / 2 + 1.0, length * 0.26 + 1.0, angle);
        c.Fill(Stroke({{base.x - 1.5, 31.5}, base}, 0.9), Solid(Rgb(24, 78, 30)));
        c.Fill(rim, Solid(Rgb(24, 78, 30)));
        c.Fill(leaf, Linear(base, Rgb(40, 140, 50), point, Rgb(170, 222, 90)));
        c.Fill(Intersect(leaf, Stroke({base, point}, 0.45)), Solid(Rgb(220, 245, 170, 0.8f)));
        a.frames.push_back(Cursor({AtTip(TrueColourImage(c, 32))}));
    }
    a.sequence = {0, 1, 2, 3, 2, 1};
    a.rates = {7, 7, 7, 14, 7, 7};
    return AniFile(a);
}

}  // namespace

std::vector<NamedFile> SampleCursors()
{
    return {
        {"arrow-mono.cur", MonoArrow()}, {"text-beam.cur", TextBeam()},
        {"pencil.cur", Pencil()},        {"leaf.cur", Leaf()},
        {"move.cur", Move()},            {"arrow.cur", SoftArrow()},
        {"fern-pointer.cur", FernPointer()}, {"busy.ani", Busy()},
        {"sprout.ani", Sprout()},
    };
}

}  // namespace art
