// The installer's own pictures: the program icon and the banner picture.
#include <algorithm>
#include <cmath>

#include "art.h"
#include "shapes.h"

namespace art {

std::vector<Point> PointerCorners(Point tip, double scale)
{
    // A straight left edge, a 45-degree right edge ending in a short wing, and a tail
    // leaning out to the lower right.
    static const std::vector<Point> unit = {
        {0.0, 0.0},  {0.0, 22.5}, {5.3, 17.4},  {9.2, 26.0},
        {12.6, 24.5}, {8.7, 15.6}, {15.6, 15.6},
    };
    return Transform(unit, scale, tip);
}

Region FernFrond(Point base, Point control, Point tip, double leaflet_length, int pairs,
                 double stem_width)
{
    std::vector<Region> parts;
    const std::vector<Point> stem = QuadraticCurve(base, control, tip, 48);
    parts.push_back(Stroke(stem, stem_width / 2));
    for (int i = 0; i < pairs; ++i) {
        const double t = (i + 0.5) / (pairs + 0.4);
        const double u = 1.0 - t;
        const Point at{u * u * base.x + 2 * u * t * control.x + t * t * tip.x,
                       u * u * base.y + 2 * u * t * control.y + t * t * tip.y};
        const double dx = 2 * u * (control.x - base.x) + 2 * t * (tip.x - control.x);
        const double dy = 2 * u * (control.y - base.y) + 2 * t * (tip.y - control.y);
        const double along = std::atan2(dy, dx);
        const double length = leaflet_length * (1.0 - 0.7 * t);
        // Leaflets sweep forward, towards the tip, as a fern's pinnae do.
        for (const double side : {-1.0, 1.0}) {
            const double angle = along + side * 1.0;
            const Point centre{at.x + std::cos(angle) * length * 0.5,
                               at.y + std::sin(angle) * length * 0.5};
            parts.push_back(Ellipse(centre, length * 0.5, length * 0.17, angle));
        }
    }
    const double end = std::atan2(tip.y - control.y, tip.x - control.x);
    const double tip_length = leaflet_length * 0.35;
    parts.push_back(Ellipse(Point{tip.x + std::cos(end) * tip_length * 0.4,
                                  tip.y + std::sin(end) * tip_length * 0.4},
                            tip_length * 0.55, tip_length * 0.25, end));
    return Union(std::move(parts));
}

// The icon in a 48-unit design square. The smallest size gets a larger arrow and a plainer
// frond, so that both still read at 16 pixels.
Canvas IconPicture(int size)
{
    Canvas c(size, size, 48.0 / size);
    const double px = c.Unit();
    const bool small = size <= 16;

    const Region tile = RoundedRect(2, 2, 46, 46, 9);
    c.Fill(tile, Solid(Rgb(22, 92, 52)));
    c.Fill(RoundedRect(2 + px, 2 + px, 46 - px, 46 - px, 9 - px),
           Linear(Point{0, 2}, Rgb(104, 196, 104), Point{0, 46}, Rgb(30, 128, 64)));
    // A soft sheen across the upper half of the tile.
    c.Fill(Intersect(tile, Ellipse(Point{20, 6}, 34, 16, -0.25)),
           Linear(Point{0, 0}, Rgb(255, 255, 255, 0.28f), Point{0, 20}, Rgb(255, 255, 255, 0)));

    const Region frond = small ? FernFrond({35, 46}, {42, 26}, {32, 7}, 14, 4, 3.0)
                               : FernFrond({34, 46}, {41, 26}, {31, 7}, 13, 6, 1.6);
    c.Fill(Intersect(tile, frond),
           Linear(Point{0, 44}, Rgb(170, 226, 120), Point{0, 8}, Rgb(226, 250, 190)));

    const double scale = small ? 1.3 : 1.05;
    const Point tip = small ? Point{6.5, 5.5} : Point{9, 7};
    const std::vector<Point> pointer = PointerCorners(tip, scale);
    c.FillBlurred(Offset(pointer, px), Solid(Rgb(0, 40, 16)), size / 24.0, 0.45);
    c.Fill(Offset(pointer, std::max(px, 1.4)), Solid(Rgb(18, 40, 28)));
    c.Fill(Polygon(pointer), Linear(tip, Rgb(255, 255, 255), Point{tip.x + 10, tip.y + 24},
                                    Rgb(226, 236, 228)));
    return c;
}

Bytes ProgramIcon()
{
    std::vector<IconImage> images;
    for (const int size : {16, 32})
        images.push_back(IconImage{FittedPaletteImage(IconPicture(size), 8), 0, 0, false});
    // PNG halves the larger images; at 16 pixels it saves a fifth at most, and the bitmap
    // there gives systems without PNG icons a small icon with alpha.
    for (const int size : {16, 32, 48})
        images.push_back(IconImage{TrueColourImage(IconPicture(size), 32), 0, 0, size > 16});
    return IconFile(IconKind::Icon, images);
}

Bytes BannerBitmap()
{
    Canvas c(48, 48, 1.0);
    const Point centre{24, 24};
    const double radius = 21.5;

    // A faint shadow under the disc lifts it off the white page.
    c.FillBlurred(Circle(Point{24, 25.2}, radius), Solid(Rgb(80, 0, 60)), 1.2, 0.35);
    // Lit from above: light magenta at the top, deep magenta at the rim below.
    const Paint body = [](Point p) {
        const Colour top = Rgb(240, 60, 190), bottom = Rgb(150, 0, 120);
        const Colour base = Mix(top, bottom, (p.y - 4) / 40);
        const double rim = std::hypot(p.x - 24, p.y - 24) / 21.5;
        return Mix(base, Rgb(110, 0, 90), std::pow(std::max(0.0, rim - 0.7) / 0.3, 2) * 0.6);
    };
    c.Fill(Circle(centre, radius), body);

    // The arrow: a shaft and a head, with a thin shadow of the disc's own colour.
    const std::vector<Point> arrow = {{20.2, 9.5},  {27.8, 9.5},  {27.8, 23.5}, {35.0, 23.5},
                                      {24.0, 37.5}, {13.0, 23.5}, {20.2, 23.5}};
    c.FillBlurred(Translate(Polygon(arrow), 0, 1.3), Solid(Rgb(90, 0, 70)), 0.9, 0.45);
    c.Fill(Polygon(arrow), Solid(Rgb(255, 255, 255)));

    // The gloss: a bright cap over the upper half that fades downwards.
    const Region cap = Intersect(Circle(centre, radius - 1.2), Ellipse(Point{24, 12.5}, 17, 11, 0));
    c.Fill(cap, Linear(Point{0, 2}, Rgb(255, 255, 255, 0.62f), Point{0, 22},
                       Rgb(255, 255, 255, 0.04f)));
    return BmpFile(c);
}

}  // namespace art
