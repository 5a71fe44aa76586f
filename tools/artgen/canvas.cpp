/*
 * Rasterises shapes built from two kinds of function: a Region answers whether a point, in the
 * canvas's own units, is inside, and a Paint gives the colour at a point. Region builders such as
 * Union, Subtract and Translate combine these closures by capture, and QuadraticCurve and
 * Transform produce point lists for the polygon and stroke builders. Canvas samples each region at
 * sub-pixel points and composites the result, storing colour premultiplied by alpha. At() hands
 * back straight colour. Fill anti-aliases by supersampling, and FillBlurred blurs the coverage
 * with a Gaussian first, for soft shadows.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace art {

namespace {

// 8 x 8 samples per pixel: smooth enough that a 16-pixel icon's edges show no banding.
constexpr int kSamples = 8;

double Clamp01(double t) { return std::min(1.0, std::max(0.0, t)); }

// Projects p onto the segment and clamps the parameter to [0, 1], so points beyond either end
// measure to that end. A zero-length segment measures to a.
double SegmentDistance(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = 0.0;
    if (length2 > 0.0)
        t = Clamp01(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

// An empty path returns INFINITY. A closing segment is added only for three or more points, since
// for two points it would repeat the single segment.
double PathDistance(const std::vector<Point> &path, bool closed, Point p)
{
    double best = INFINITY;
    const size_t n = path.size();
    if (n == 1)
        return SegmentDistance(p, path[0], path[0]);
    for (size_t i = 0; i + 1 < n; ++i)
        best = std::min(best, SegmentDistance(p, path[i], path[i + 1]));
    if (closed && n > 2)
        best = std::min(best, SegmentDistance(p, path[n - 1], path[0]));
    return best;
}

// Even-odd ray casting to the right of p. The division is only reached when the edge's two ends
// lie on opposite sides of p.y, so its denominator is never zero.
bool InsidePolygon(const std::vector<Point> &v, Point p)
{
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside;
}

}  // namespace

Colour Rgb(int r, int g, int b, float a)
{
    return Colour{r / 255.0f, g / 255.0f, b / 255.0f, a};
}

Colour Mix(Colour x, Colour y, double t)
{
    // t is clamped, so 0 gives x, 1 gives y, and any value outside [0, 1] sticks to the nearer
    // end. Radial and Linear rely on this to hold their end colours beyond their range.
    const float u = static_cast<float>(Clamp01(t));
    return Colour{x.r + (y.r - x.r) * u, x.g + (y.g - x.g) * u, x.b + (y.b - x.b) * u,
                  x.a + (y.a - x.a) * u};
}

Paint Solid(Colour c)
{
    return [c](Point) { return c; };
}

Paint Linear(Point from, Colour a, Point to, Colour b)
{
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length2 = dx * dx + dy * dy;
    return [=](Point p) {
        // Projects onto the from-to direction, normalised so that `from` gives t = 0 and `to`
        // gives t = 1.
        return Mix(a, b, ((p.x - from.x) * dx + (p.y - from.y) * dy) / length2);
    };
}

Paint Radial(Point centre, double radius, Colour inner, Colour outer)
{
    return [=](Point p) {
        return Mix(inner, outer, std::hypot(p.x - centre.x, p.y - centre.y) / radius);
    };
}

Region Polygon(std::vector<Point> corners)
{
    return [corners = std::move(corners)](Point p) { return InsidePolygon(corners, p); };
}

// A positive `by` grows the polygon by every point within that distance of its outline. A negative
// one keeps only the inside points at least -by from the outline.
Region Offset(std::vector<Point> corners, double by)
{
    return [corners = std::move(corners), by](Point p) {
        const bool inside = InsidePolygon(corners, p);
        if (by >= 0.0)
            return inside || PathDistance(corners, true, p) <= by;
        return inside && PathDistance(corners, true, p) >= -by;
    };
}

Region Circle(Point centre, double radius)
{
    return [=](Point p) {
        const double dx = p.x - centre.x, dy = p.y - centre.y;
        return dx * dx + dy * dy <= radius * radius;
    };
}

Region Ellipse(Point centre, double rx, double ry, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return [=](Point p) {
        const double dx = p.x - centre.x, dy = p.y - centre.y;
        // Rotates the offset by -angle into the ellipse's own axes, then checks the normalised
        // radius.
        const double u = (dx * c + dy * s) / rx, v = (-dx * s + dy * c) / ry;
        return u * u + v * v <= 1.0;
    };
}

Region RoundedRect(double left, double top, double right, double bottom, double radius)
{
    return [=](Point p) {
        // Clamps p into the rectangle shrunk by the radius. Inside that core the distance is 0,
        // and near a corner it is measured to the corner's circle centre.
        const double cx = std::min(std::max(p.x, left + radius), right - radius);
        const double cy = std::min(std::max(p.y, top + radius), bottom - radius);
        const double dx = p.x - cx, dy = p.y - cy;
        return dx * dx + dy * dy <= radius * radius;
    };
}

Region Stroke(std::vector<Point> path, double half_width)
{
    return [path = std::move(path), half_width](Point p) {
        return PathDistance(path, false, p) <= half_width;
    };
}

Region Union(std::vector<Region> parts)
{
    return [parts = std::move(parts)](Point p) {
        for (const Region &r : parts)
            if (r(p))
                return true;
        return false;
    };
}

Region Intersect(Region a, Region b)
{
    return [a = std::move(a), b = std::move(b)](Point p) { return a(p) && b(p); };
}

Region Subtract(Region a, Region b)
{
    return [a = std::move(a), b = std::move(b)](Point p) { return a(p) && !b(p); };
}

Region Translate(Region r, double dx, double dy)
{
    // Moves the region by (dx, dy) by testing the point moved the opposite way.
    return [r = std::move(r), dx, dy](Point p) { return r(Point{p.x - dx, p.y - dy}); };
}

std::vector<Point> QuadraticCurve(Point from, Point control, Point to, int segments)
{
    std::vector<Point> points;
    // Yields segments + 1 points including both ends, for example 9 points for 8 segments.
    for (int i = 0; i <= segments; ++i) {
        const double t = static_cast<double>(i) / segments, u = 1.0 - t;
        points.push_back(Point{u * u * from.x + 2 * u * t * control.x + t * t * to.x,
                               u * u * from.y + 2 * u * t * control.y + t * t * to.y});
    }
    return points;
}

std::vector<Point> Transform(const std::vector<Point> &points, double scale, Point origin)
{
    std::vector<Point> out;
    for (const Point &p : points)
        out.push_back(Point{origin.x + p.x * scale, origin.y + p.y * scale});
    return out;
}

Canvas::Canvas(int width, int height, double units_per_pixel)
    : width_(width), height_(height), unit_(units_per_pixel),
      pixels_(static_cast<size_t>(width) * height, Colour{0, 0, 0, 0})
{
}

Point Canvas::Centre(int x, int y) const
{
    return Point{(x + 0.5) * unit_, (y + 0.5) * unit_};
}

void Canvas::Compose(int x, int y, Colour src)
{
    // The "over" operation in premultiplied form: src must already be multiplied by its alpha, and
    // the colour and coverage already present are kept in proportion 1 - src.a.
    Colour &dst = pixels_[static_cast<size_t>(y) * width_ + x];
    const float keep = 1.0f - src.a;
    dst = Colour{src.r + dst.r * keep, src.g + dst.g * keep, src.b + dst.b * keep,
                 src.a + dst.a * keep};
}

void Canvas::Fill(const Region &region, const Paint &paint, double opacity)
{
    // Each of the 64 samples inside the region adds its premultiplied colour, and the sum is
    // scaled by opacity / 64. An opaque paint covering half the samples at opacity 1 therefore
    // gives alpha 0.5.
    const float weight = static_cast<float>(opacity / (kSamples * kSamples));
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            Colour sum{0, 0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Point p{(x + (sx + 0.5) / kSamples) * unit_,
                                  (y + (sy + 0.5) / kSamples) * unit_};
                    if (!region(p))
                        continue;
                    const Colour c = paint(p);
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                }
            }
            // Pixels the region misses entirely are left untouched.
            if (sum.a > 0.0f)
                Compose(x, y, Colour{sum.r * weight, sum.g * weight, sum.b * weight,
                                     sum.a * weight});
        }
    }
}

void Canvas::FillBlurred(const Region &region, const Paint &paint, double sigma_px,
                         double opacity)
{
    // Coverage first, then a separable Gaussian over it; the region may reach beyond the
    // canvas, so coverage is taken over a margin wide enough for the kernel.
    const int radius = static_cast<int>(std::ceil(sigma_px * 3.0));
    // radius is ceil(3 sigma). For sigma 1.5 it is 5, so coverage is sampled on a grid 5 pixels
    // wider on each side than the canvas.
    const int w = width_ + 2 * radius, h = height_ + 2 * radius;
    std::vector<double> coverage(static_cast<size_t>(w) * h, 0.0);
    constexpr int samples = 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int hits = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                    hits += region(Point{(x - radius + (sx + 0.5) / samples) * unit_,
                                         (y - radius + (sy + 0.5) / samples) * unit_});
            coverage[static_cast<size_t>(y) * w + x] = hits / double(samples * samples);
        }

    std::vector<double> kernel(2 * radius + 1);
    double total = 0.0;
    for (int i = -radius; i <= radius; ++i)
        total += kernel[i + radius] = std::exp(-(i * i) / (2.0 * sigma_px * sigma_px));
    for (double &k : kernel)
        k /= total;

    std::vector<double> across(coverage.size(), 0.0);
    for (int y = 0; y < h; ++y)
        for (int x = radius; x < w - radius; ++x) {
            double s = 0.0;
            for (int i = -radius; i <= radius; ++i)
                s += kernel[i + radius] * coverage[static_cast<size_t>(y) * w + x + i];
            across[static_cast<size_t>(y) * w + x] = s;
        }
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            double s = 0.0;
            for (int i = -radius; i <= radius; ++i)
                s += kernel[i + radius] *
                     across[static_cast<size_t>(y + radius + i) * w + x + radius];
            // Colour is taken once at each pixel's centre rather than per sample, and the paint's
            // own alpha scales the blurred coverage.
            const Colour c = paint(Centre(x, y));
            const float a = static_cast<float>(s * opacity) * c.a;
            if (a > 0.0f)
                Compose(x, y, Colour{c.r * a, c.g * a, c.b * a, a});
        }
}

Colour Canvas::At(int x, int y) const
{
    const Colour &p = pixels_[static_cast<size_t>(y) * width_ + x];
    if (p.a <= 0.0f)
        return Colour{0, 0, 0, 0};
    // Divides out alpha to return straight colour. Alpha and channels are capped at 1, since
    // floating-point accumulation in Compose can push them slightly past it.
    const float a = std::min(p.a, 1.0f);
    return Colour{std::min(p.r / p.a, 1.0f), std::min(p.g / p.a, 1.0f),
                  std::min(p.b / p.a, 1.0f), a};
}

}  // namespace art
