// Drawing pieces that the icon and several sample cursors share.
#ifndef ARTGEN_SHAPES_H
#define ARTGEN_SHAPES_H

#include <vector>

#include "canvas.h"

namespace art {

// The pointer arrow, tip at `tip`, about 26 * scale tall.
std::vector<Point> PointerCorners(Point tip, double scale);

// A fern frond along a curve from base to tip: a stem and pairs of leaflets that shrink
// towards the tip.
Region FernFrond(Point base, Point control, Point tip, double leaflet_length, int pairs,
                 double stem_width);

}  // namespace art

#endif
