// pointwright preview: the welcome page's cursor cells drawn into a PNG picture, so that an
// author can see on any machine what the installer's users will see.
#ifndef POINTWRIGHT_PREVIEW_H
#define POINTWRIGHT_PREVIEW_H

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pointwright {

struct PreviewRequest {
    // An installer, a library description, or cursor files and folders: told from the bytes.
    std::vector<std::filesystem::path> inputs;
    std::filesystem::path output; // the PNG
    std::optional<int> codePage;  // from the command line: wins over the description's
    std::optional<int> textEncoding; // of text files that are not UTF-8
    int rows = 0;                 // cells per column; 0 leaves the choice to the sheet
    std::filesystem::path font;   // empty: the one fontconfig gives for Tahoma
    std::filesystem::path steps;  // a folder for one strip per animated cursor; empty: none
};

// Writes the sheet, and with steps a strip per animated cursor (NAME.png, named and numbered
// as extract names the cursor files): every step's cell as the installer draws it at that
// step, its time below it, 32 steps to a row. Fails (naming the file at fault) before
// writing any picture when one cannot be made. Returns
// the warnings: cursors the installer leaves out or writes under another name. The native
// build alone can draw; pointwright.exe fails saying so. written, when given, gets the
// pictures written.
std::vector<std::string> WritePreviewSheet(const PreviewRequest &request,
                                           std::vector<std::string> *written = nullptr);

} // namespace pointwright

#endif
