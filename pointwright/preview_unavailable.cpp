// pointwright.exe has no font engine or PNG library to draw with: the cross build has
// neither, and an author on Windows can run the installer itself to see its welcome page.
#include "pointwright/preview.h"

#include "pointwright/failure.h"

namespace pointwright {

std::vector<std::string> WritePreviewSheet(const PreviewRequest &, std::vector<std::string> *) {
    Fail("preview", "pointwright.exe cannot draw previews: use the native build of pointwright "
                    "(Linux), or run the installer to see its welcome page");
}

} // namespace pointwright
