// The project's pictures: the installer's icon and banner, and the sample cursor library.
#ifndef ARTGEN_ART_H
#define ARTGEN_ART_H

#include <string>
#include <vector>

#include "bitmaps.h"

namespace art {

// The icon group: 16 and 32 pixels at 8 bits, 16, 32 and 48 pixels at 32 bits, the 32-bit
// 32 and 48 pixel images as PNG.
Bytes ProgramIcon();
// The icon's picture at one size, as ProgramIcon stores it.
Canvas IconPicture(int size);
// The 48 x 48, 24-bit picture at the right of every page's banner.
Bytes BannerBitmap();

struct NamedFile {
    std::string name;
    Bytes bytes;
};
// The sample library's cursor files, in the order the library lists them.
std::vector<NamedFile> SampleCursors();

}  // namespace art

#endif
