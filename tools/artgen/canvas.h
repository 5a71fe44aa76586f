// A small anti-aliased rasteriser: shapes are inside-tests on a design plane, and a canvas
// turns them into pixels by supersampling. Everything is plain arithmetic in a fixed order,
// so the same program always draws the same bytes.
#ifndef ARTGEN_CANVAS_H
#define ARTGEN_CANVAS_H

#include <functional>
#include <vector>

namespace art {

// Straight (not premultiplied) colour, each channel 0..1.
struct Colour {
    float r, g, b, a;
};
Colour Rgb(int r, int g, int b, float a = 1.0f);
Colour Mix(Colour x, Colour y, double t);

struct Point {
    double x, y;
};

using Region = std::function<bool(Point)>;
using Paint = std::function<Colour(Point)>;

Paint Solid(Colour c);
// Blends from a at `from` to b at `to`, constant beyond both ends.
Paint Linear(Point from, Colour a, Point to, Colour b);
// Blends from inner at the centre to outer at the radius and beyond.
Paint Radial(Point centre, double radius, Colour inner, Colour outer);

Region Polygon(std::vector<Point> corners);
// The polygon widened by `by` all round (positive) or shrunk by it (negative).
Region Offset(std::vector<Point> corners, double by);
Region Circle(Point centre, double radius);
Region Ellipse(Point centre, double rx, double ry, double angle);
Region RoundedRect(double left, double top, double right, double bottom, double radius);
// Every point within half_width of the open path.
Region Stroke(std::vector<Point> path, double half_width);
Region Union(std::vector<Region> parts);
Region Intersect(Region a, Region b);
Region Subtract(Region a, Region b);
Region Translate(Region r, double dx, double dy);

std::vector<Point> QuadraticCurve(Point from, Point control, Point to, int segments);
std::vector<Point> Transform(const std::vector<Point> &points, double scale, Point origin);

class Canvas {
public:
    // units_per_pixel maps pixels to the design plane: pixel (x, y) covers the design square
    // from (x, y) * units_per_pixel to (x + 1, y + 1) * units_per_pixel.
    Canvas(int width, int height, double units_per_pixel);

    int Width() const { return width_; }
    int Height() const { return height_; }
    double Unit() const { return unit_; }
    Point Centre(int x, int y) const;

    void Fill(const Region &region, const Paint &paint, double opacity = 1.0);
    // Fills with the region's coverage blurred by a Gaussian of the given width in pixels:
    // soft shadows and glows.
    void FillBlurred(const Region &region, const Paint &paint, double sigma_px,
                     double opacity = 1.0);

    Colour At(int x, int y) const;  // straight colour; rows run top to bottom

private:
    void Compose(int x, int y, Colour premultiplied);

    int width_, height_;
    double unit_;
    std::vector<Colour> pixels_;  // premultiplied
};

}  // namespace art

#endif
