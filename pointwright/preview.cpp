// The preview sheet: each cursor the installer lists, drawn as the welcome page draws its
// list item, with the installer's own loader, image choice and placement rule. Only the
// text differs: FreeType draws it in a font fontconfig finds, where the installer has
// Windows draw Tahoma.
#include "pointwright/preview.h"

#include "cursors/animation.h"
#include "cursors/display_native.h"
#include "cursors/preview.h"
#include "package/package.h"
#include "pointwright/build.h"
#include "pointwright/command_line.h"
#include "pointwright/failure.h"
#include "pointwright/inputs.h"
#include "pointwright/files.h"
#include "pointwright/library.h"
#include "pointwright/package_reader.h"
#include "pointwright/platform.h"
#include "pointwright/text.h"

#include <algorithm>
#include <memory>
#include <set>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <zlib.h>

namespace pointwright {

namespace fs = std::filesystem;

namespace {

// The installer's small font is 7 points high: 9 pixels to the em at 96 dots per inch.
constexpr int FONT_PIXELS = 9;

struct Colour {
    unsigned char red, green, blue;
};

// The window colour is the list's background; the display bitmaps are composited over it.
constexpr Colour Window = {255, 255, 255};
constexpr Colour Black = {0, 0, 0};
constexpr Colour KindGrey = {140, 140, 140};
constexpr Colour LightGrey = {192, 192, 192};

// Right and bottom are outside, as in a Windows RECT.
struct Rect {
    int left, top, right, bottom;
};

Rect Intersect(const Rect &a, const Rect &b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Rows top-down, three bytes a pixel (red, green, blue), filled with the window colour.
class Sheet {
  public:
    Sheet(int width, int height)
        : width_(width), height_(height),
          rgb_(static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
        for (size_t at = 0; at < rgb_.size(); at += 3)
            Put(at, Window);
    }

    int width() const { return width_; }
    int height() const { return height_; }
    const Bytes &rgb() const { return rgb_; }

    // Each cell draws only inside clip, as the list clips each item's drawing to the item.
    void Set(int x, int y, Colour colour, const Rect &clip) {
        if (Inside(x, y, clip))
            Put(At(x, y), colour);
    }

    // Mixes colour over the pixel by a coverage of 0 to 255.
    void Blend(int x, int y, Colour colour, int coverage, const Rect &clip) {
        if (!Inside(x, y, clip) || coverage <= 0)
            return;
        unsigned char *pixel = &rgb_[At(x, y)];
        const unsigned char mixed[3] = {colour.red, colour.green, colour.blue};
        for (int i = 0; i < 3; ++i)
            pixel[i] = static_cast<unsigned char>(
                (coverage * mixed[i] + (255 - coverage) * pixel[i]) / 255);
    }

  private:
    bool Inside(int x, int y, const Rect &clip) const {
        return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom && x >= 0 &&
               x < width_ && y >= 0 && y < height_;
    }
    size_t At(int x, int y) const {
        return (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 3;
    }
    void Put(size_t at, Colour colour) {
        rgb_[at] = colour.red;
        rgb_[at + 1] = colour.green;
        rgb_[at + 2] = colour.blue;
    }

    int width_, height_;
    Bytes rgb_;
};

// The chosen image at the size the installer draws it, made by the installer's own code
// (composited over the window colour, reduced smoothly when larger than the picture size).
void DrawPicture(Sheet &sheet, const Rect &cell, const PreviewImage *image) {
    PicturePlacement place;
    if (!image ||
        !PlacePreviewPicture(image->width, image->height, &place))
        return;
    std::unique_ptr<CompositedSurface, void (*)(DisplayBitmap)> surface(
        static_cast<CompositedSurface *>(
            MakeDisplayBitmap(image->block, image->blockLength, place.width, place.height)),
        ReleaseDisplayBitmap);
    if (!surface)
        return;
    const int left = cell.left + place.left, top = cell.top + place.top;
    // Only the rows and columns inside the cell: an unscaled picture may be huge.
    const Rect drawn = Intersect(cell, {left, top, left + place.width, top + place.height});
    for (int y = drawn.top; y < drawn.bottom; ++y) {
        // The surface's rows run bottom-up.
        const unsigned char *row =
            surface->pixels + static_cast<size_t>(surface->height - 1 - (y - top)) *
                                  static_cast<size_t>(surface->width) * 4;
        for (int x = drawn.left; x < drawn.right; ++x) {
            const unsigned char *pixel = row + static_cast<size_t>(x - left) * 4;
            sheet.Set(x, y, Colour{pixel[2], pixel[1], pixel[0]}, cell);
        }
    }
}

// fontconfig's best scalable font for pattern after its usual substitutions, or null; the
// caller destroys the match.
FcPattern *MatchScalableFont(FcConfig *config, FcPattern *pattern) {
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    return FcFontMatch(config, pattern, &result);
}

// A scalable font for the names; fontconfig's answer for Tahoma is Tahoma where it is
// installed, else its stand-in for it (DejaVu Sans on Debian).
fs::path FindFont() {
    FcConfig *config = FcInitLoadConfigAndFonts();
    if (!config)
        Fail("fontconfig", "cannot load its configuration to find a font for the names");
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>("Tahoma"));
    fs::path file;
    if (pattern) {
        FcPattern *match = MatchScalableFont(config, pattern);
        FcChar8 *name = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch)
            file = fs::path(reinterpret_cast<const char *>(name));
        if (match)
            FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    if (file.empty())
        Fail("fontconfig", "finds no font for the names (install fonts-dejavu-core, or give "
                           "--font FILE)");
    return file;
}

// Loads a face from a font file (one of a collection by index) at the names' size.
FT_Face LoadFace(FT_Library library, const Bytes &bytes, int index, const std::string &where) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), index,
                           &face))
        Fail(where, "is not a font FreeType can read");
    if (FT_Set_Pixel_Sizes(face, 0, FONT_PIXELS)) {
        FT_Done_Face(face);
        Fail(where, "cannot be drawn " + std::to_string(FONT_PIXELS) + " pixels high");
    }
    return face;
}

// The font of the names, and for a character it lacks (Japanese, Chinese or Korean names in
// a Latin font) a font fontconfig finds that has it, as Windows links other fonts to Tahoma
// for the characters it lacks.
class Font {
  public:
    // Read here, so that a missing or unreadable file is told as such, whatever its name.
    explicit Font(const fs::path &file) {
        if (FT_Init_FreeType(&library_))
            Fail(ShowPath(file), "cannot be used: FreeType does not start");
        try {
            faces_.push_back(std::make_unique<Face>());
            faces_[0]->bytes = ReadFileBytes(file);
            faces_[0]->face = LoadFace(library_, faces_[0]->bytes, 0, ShowPath(file));
        } catch (...) {
            FT_Done_FreeType(library_);
            throw;
        }
    }
    ~Font() {
        for (auto &face : faces_)
            if (face->face)
                FT_Done_Face(face->face);
        FT_Done_FreeType(library_);
        if (config_)
            FcConfigDestroy(config_);
    }
    Font(const Font &) = delete;
    Font &operator=(const Font &) = delete;

    // One line as the installer draws it: from the top of line, centred across it, clipped
    // to line and cell; a text wider than the line keeps as much of its start as fits with
    // "..." after it.
    void DrawLine(Sheet &sheet, std::u32string text, const Rect &line, const Rect &cell,
                  Colour colour) {
        const int room = line.right - line.left;
        if (Width(text) > room) {
            while (!text.empty() && Width(text + U"...") > room)
                text.pop_back();
            text += U"...";
        }
        const int width = Width(text);
        const int left = line.left + (line.right - line.left - width) / 2;
        const FT_Face main = faces_[0]->face;
        const int baseline = line.top + static_cast<int>((main->size->metrics.ascender + 63) >> 6);
        const Rect clip = Intersect(line, cell);
        FT_Pos pen = static_cast<FT_Pos>(left) * 64;
        for (char32_t c : text) {
            FT_Face face = FaceFor(c);
            if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_RENDER))
                continue;
            const FT_GlyphSlot glyph = face->glyph;
            const FT_Bitmap &bitmap = glyph->bitmap;
            const int x0 = static_cast<int>((pen + 32) >> 6) + glyph->bitmap_left;
            const int y0 = baseline - glyph->bitmap_top;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                const unsigned char *bits = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
                for (unsigned column = 0; column < bitmap.width; ++column) {
                    int coverage = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                       ? ((bits[column / 8] >> (7 - column % 8)) & 1) * 255
                                       : bits[column];
                    sheet.Blend(x0 + static_cast<int>(column), y0 + static_cast<int>(row),
                                colour, coverage, clip);
                }
            }
            pen += glyph->advance.x;
        }
    }

  private:
    struct Face {
        Bytes bytes; // FreeType reads the face from these for as long as it lives
        FT_Face face = nullptr;
        std::string file;
        int index = 0;
    };

    int Width(const std::u32string &text) {
        FT_Pos advance = 0;
        for (char32_t c : text) {
            FT_Face face = FaceFor(c);
            if (!FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_DEFAULT))
                advance += face->glyph->advance.x;
        }
        return static_cast<int>((advance + 32) >> 6);
    }

    FT_Face FaceFor(char32_t c) {
        for (const auto &face : faces_)
            if (FT_Get_Char_Index(face->face, c))
                return face->face;
        if (c < 0x80 || !looked_.insert(c).second)
            return faces_[0]->face; // its box for a character no font has
        std::string file;
        int index = 0;
        if (!FindFontWith(c, file, index))
            return faces_[0]->face;
        for (const auto &face : faces_)
            if (face->file == file && face->index == index)
                return faces_[0]->face; // matched, yet without the character
        auto face = std::make_unique<Face>();
        face->file = file;
        face->index = index;
        try {
            face->bytes = ReadFileBytes(fs::path(file));
            face->face = LoadFace(library_, face->bytes, index, file);
        } catch (const Failure &) {
            return faces_[0]->face;
        }
        faces_.push_back(std::move(face));
        return FT_Get_Char_Index(faces_.back()->face, c) ? faces_.back()->face : faces_[0]->face;
    }

    bool FindFontWith(char32_t c, std::string &file, int &index) {
        if (!config_ && !(config_ = FcInitLoadConfigAndFonts()))
            return false;
        FcPattern *pattern = FcPatternCreate();
        FcCharSet *characters = FcCharSetCreate();
        bool found = false;
        if (pattern && characters && FcCharSetAddChar(characters, c)) {
            FcPatternAddCharSet(pattern, FC_CHARSET, characters);
            FcPattern *match = MatchScalableFont(config_, pattern);
            FcChar8 *name = nullptr;
            FcCharSet *has = nullptr;
            if (match && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch &&
                FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
                FcCharSetHasChar(has, c)) {
                file = reinterpret_cast<const char *>(name);
                if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
                    index = 0;
                found = true;
            }
            if (match)
                FcPatternDestroy(match);
        }
        if (characters)
            FcCharSetDestroy(characters);
        if (pattern)
            FcPatternDestroy(pattern);
        return found;
    }

    FT_Library library_ = nullptr;
    std::vector<std::unique_ptr<Face>> faces_; // the names' font first
    std::set<char32_t> looked_;                // characters a font was sought for
    FcConfig *config_ = nullptr;
};

// The English page's texts: the other languages' string tables have no kind texts. The
// picture is image, or with none the one the cell shows as the page opens.
void DrawCell(Sheet &sheet, Font &font, const CursorEntry &entry, int codePage,
              const Rect &cell, const PreviewImage *image = nullptr) {
    unsigned int untilNext = 0;
    DrawPicture(sheet, cell, image ? image : CellPicture(entry.images, entry.animated == 1, 48, 0,
                                                         &untilNext));
    for (int y = cell.top + 2; y < cell.bottom - 2; ++y)
        sheet.Set(cell.right - 1, y, LightGrey, cell);
    std::u32string name = DecodeCodePage(codePage, entry.name);
    if (name.empty())
        name = U"(untitled)";
    // The lines keep 2 pixels off the cell's sides, the separator apart.
    const int left = cell.left + 2, right = cell.right - 3;
    font.DrawLine(sheet, name, {left, cell.top + 60, right, cell.top + 71}, cell, Black);
    font.DrawLine(sheet, entry.animated ? U"(animated)" : U"(static)",
                  {left, cell.top + 72, right, cell.top + 83}, cell, KindGrey);
}

Bytes EncodePng(const Sheet &sheet, const std::string &where) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(sheet.width());
    image.height = static_cast<png_uint_32>(sheet.height());
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, sheet.rgb().data(), 0, nullptr))
        Fail(where, std::string("cannot be made: ") + image.message);
    Bytes png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, sheet.rgb().data(), 0,
                                   nullptr))
        Fail(where, std::string("cannot be made: ") + image.message);
    png.resize(size);
    return png;
}

// A description or cursor files are loaded as the installer would load the package built
// from them, so that the names, the left-out cursors and the images are the installer's.
std::unique_ptr<LoadedPackage> LoadCursors(const LibrarySource &library, int codePage,
                                           bool codePageGiven, const std::string &where,
                                           std::vector<fs::path> inputs,
                                           const PreviewRequest &request,
                                           std::vector<std::string> &warnings) {
    FailureList failures;
    std::vector<CursorFile> cursors = LibraryCursorFiles(library, failures);
    for (const CursorFile &cursor : cursors)
        inputs.push_back(cursor.path);
    RefuseOutputOverInputs(request.output, inputs);
    PackageContent content;
    for (const CursorFile &cursor : cursors)
        failures.Try([&] {
            content.entries.push_back(
                ReadCursorEntry(cursor.path, codePage, warnings, cursor.name));
        });
    if (!failures.empty() && !codePageGiven)
        AddCodePageAdvice(where, {}, cursors, false, failures);
    failures.ThrowIfAny();
    return std::make_unique<LoadedPackage>(LayOutPackageBlock(content, where), where, codePage);
}

// The input is told from its bytes: an installer, a library description, or cursor files and
// folders (any number of them), drawn as one library.
std::unique_ptr<LoadedPackage> LoadInput(const PreviewRequest &request, int &codePage,
                                         std::string &where, std::vector<std::string> &warnings) {
    std::vector<fs::path> inputs = request.inputs;
    if (!request.font.empty())
        inputs.push_back(request.font);
    std::vector<fs::path> cursors;
    fs::path installer, description;
    FailureList failures;
    for (const fs::path &input : request.inputs) {
        switch (KindOfInput(input)) {
        case InputKind::Folder:
        case InputKind::Cursor: cursors.push_back(input); break;
        case InputKind::Program: installer = input; break;
        case InputKind::Text: description = input; break;
        case InputKind::Missing:
            if (IsUnmatchedPattern(input.u8string()))
                failures.Try([&] { Fail(ShowPath(input), "no file matches this pattern"); });
            else
                failures.Try([&] { ReadFileBytes(input); });
            break;
        default:
            failures.Try([&] {
                Fail(ShowPath(input), "is neither a cursor file, an installer nor a library "
                                      "description (its bytes are not text)");
            });
        }
    }
    failures.ThrowIfAny();
    if ((!installer.empty() || !description.empty()) && request.inputs.size() > 1)
        throw UsageError{"preview takes one installer or library description, or cursor files "
                         "and folders (" + ShowPath(installer.empty() ? description : installer) +
                         " is " + (installer.empty() ? "a text file" : "a Windows program") + ")"};
    if (!installer.empty()) {
        where = ShowPath(installer);
        RefuseOutputOverInputs(request.output, inputs);
        auto package = std::make_unique<LoadedPackage>(installer, request.codePage);
        codePage = package->codePage();
        if (!package->codePageNote().empty())
            warnings.push_back(where + ": " + package->codePageNote());
        std::string unlisted = UnlistedNote(*package);
        if (!unlisted.empty())
            warnings.push_back(where + ": " + unlisted);
        return package;
    }
    if (cursors.size() == request.inputs.size()) {
        where = cursors.size() == 1 ? ShowPath(cursors[0]) : "the cursor files";
        codePage = request.codePage.value_or(DEFAULT_CODE_PAGE);
        LibrarySource library;
        library.cursors = cursors;
        return LoadCursors(library, codePage, request.codePage.has_value(), where, inputs,
                           request, warnings);
    }
    where = ShowPath(description);
    LibrarySource library = ReadLibraryDescription(description, request.textEncoding);
    FailureList problems;
    problems.Add(library.problems);
    problems.ThrowIfAny();
    codePage = request.codePage.value_or(library.codePage.value_or(DEFAULT_CODE_PAGE));
    for (const AuthorText &text : library.texts)
        if (!text.file.empty())
            inputs.push_back(text.file);
    return LoadCursors(library, codePage,
                       request.codePage.has_value() || library.codePage.has_value(), where,
                       inputs, request, warnings);
}

// A step strip's row: the cells of 32 steps side by side, each with its time on a line
// below it; a cursor with more steps takes more rows.
constexpr int STRIP_COLUMNS = 32, STRIP_TIME_LINE = 12;
constexpr int STRIP_CELL_HEIGHT = PREVIEW_CELL_HEIGHT + STRIP_TIME_LINE;
// libpng's limit of a million rows, in whole rows of steps.
constexpr long long STRIP_MOST_STEPS = 1000000LL / STRIP_CELL_HEIGHT * STRIP_COLUMNS;

Bytes DrawStepStrip(Font &font, const CursorEntry &entry, int codePage,
                    const std::string &where) {
    long long count = 0;
    for (const PreviewImage *image = entry.images; image; image = image->next)
        ++count;
    if (count > STRIP_MOST_STEPS)
        Fail(where, "would show " + std::to_string(count) + " steps; a strip holds " +
                        std::to_string(STRIP_MOST_STEPS) + " at most");
    const int steps = static_cast<int>(count);
    const int columns = std::min(steps, static_cast<int>(STRIP_COLUMNS));
    const int rows = (steps + STRIP_COLUMNS - 1) / STRIP_COLUMNS;
    Sheet strip(columns * PREVIEW_CELL_WIDTH, rows * STRIP_CELL_HEIGHT);
    int index = 0;
    for (const PreviewImage *image = entry.images; image; image = image->next, ++index) {
        const int left = index % STRIP_COLUMNS * PREVIEW_CELL_WIDTH;
        const int top = index / STRIP_COLUMNS * STRIP_CELL_HEIGHT;
        const Rect cell = {left, top, left + PREVIEW_CELL_WIDTH, top + PREVIEW_CELL_HEIGHT};
        DrawCell(strip, font, entry, codePage, cell, image);
        const std::string time = std::to_string(image->stepTime) + " ms";
        const Rect line = {left, cell.bottom, cell.right, cell.bottom + STRIP_TIME_LINE};
        font.DrawLine(strip, std::u32string(time.begin(), time.end()), line, line, KindGrey);
    }
    return EncodePng(strip, where);
}

// An animated PNG of a cursor's cell: PNG with the three chunks of APNG (acTL, fcTL, fdAT)
// around each frame's deflated rows, which Debian's libpng does not write. Steps that show
// the same picture one after the other become one frame shown for their times together.
class AnimatedPng {
  public:
    void Add(const Sheet &frame, unsigned milliseconds, const std::string &where) {
        if (!frames_.empty() && frame.rgb() == last_) {
            frames_.back().milliseconds += milliseconds;
            return;
        }
        width_ = frame.width();
        height_ = frame.height();
        last_ = frame.rgb();
        frames_.push_back({Deflate(frame, where), milliseconds});
    }

    Bytes Finish() const {
        Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        Bytes header;
        Put32(header, static_cast<uint32_t>(width_));
        Put32(header, static_cast<uint32_t>(height_));
        header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, not interlaced
        PutChunk(png, "IHDR", header);
        Bytes control;
        Put32(control, static_cast<uint32_t>(frames_.size()));
        Put32(control, 0); // played without end, as the installer plays it
        PutChunk(png, "acTL", control);
        uint32_t sequence = 0;
        for (size_t i = 0; i < frames_.size(); ++i) {
            Bytes frame;
            Put32(frame, sequence++);
            Put32(frame, static_cast<uint32_t>(width_));
            Put32(frame, static_cast<uint32_t>(height_));
            Put32(frame, 0), Put32(frame, 0); // at the top left
            // In thousandths of a second while they fit 16 bits, else in hundredths.
            unsigned long long time = frames_[i].milliseconds, denominator = 1000;
            if (time > 0xFFFF)
                time = std::min<unsigned long long>((time + 5) / 10, 0xFFFF), denominator = 100;
            Put16(frame, static_cast<unsigned>(time));
            Put16(frame, static_cast<unsigned>(denominator));
            frame.insert(frame.end(), {0, 0}); // nothing disposed, nothing blended: replaced
            PutChunk(png, "fcTL", frame);
            if (i == 0) {
                PutChunk(png, "IDAT", frames_[i].deflated);
                continue;
            }
            Bytes data;
            Put32(data, sequence++);
            data.insert(data.end(), frames_[i].deflated.begin(), frames_[i].deflated.end());
            PutChunk(png, "fdAT", data);
        }
        PutChunk(png, "IEND", {});
        return png;
    }

  private:
    struct Frame {
        Bytes deflated;
        unsigned long long milliseconds;
    };

    static void Put16(Bytes &out, unsigned value) {
        out.push_back(static_cast<unsigned char>(value >> 8));
        out.push_back(static_cast<unsigned char>(value));
    }
    static void Put32(Bytes &out, uint32_t value) {
        Put16(out, value >> 16);
        Put16(out, value & 0xFFFF);
    }
    static void PutChunk(Bytes &out, const char *type, const Bytes &data) {
        Put32(out, static_cast<uint32_t>(data.size()));
        const size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        Put32(out, static_cast<uint32_t>(crc32(0, out.data() + start,
                                                static_cast<uInt>(out.size() - start))));
    }
    // Each row after its filter byte (0: as it is), as one zlib stream.
    static Bytes Deflate(const Sheet &frame, const std::string &where) {
        const size_t row = static_cast<size_t>(frame.width()) * 3;
        Bytes raw;
        raw.reserve((row + 1) * static_cast<size_t>(frame.height()));
        for (int y = 0; y < frame.height(); ++y) {
            raw.push_back(0);
            raw.insert(raw.end(), frame.rgb().begin() + static_cast<long>(row * y),
                       frame.rgb().begin() + static_cast<long>(row * (y + 1)));
        }
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        Bytes deflated(size);
        if (compress2(deflated.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) !=
            Z_OK)
            Fail(where, "cannot be made: zlib could not deflate a frame");
        deflated.resize(size);
        return deflated;
    }

    int width_ = 0, height_ = 0;
    Bytes last_;
    std::vector<Frame> frames_;
};

Bytes DrawStepAnimation(Font &font, const CursorEntry &entry, int codePage,
                        const std::string &where) {
    AnimatedPng animation;
    for (const PreviewImage *image = entry.images; image; image = image->next) {
        Sheet cell(PREVIEW_CELL_WIDTH, PREVIEW_CELL_HEIGHT);
        DrawCell(cell, font, entry, codePage, {0, 0, PREVIEW_CELL_WIDTH, PREVIEW_CELL_HEIGHT},
                 image);
        animation.Add(cell, image->stepTime, where);
    }
    return animation.Finish();
}

struct Strip {
    fs::path path;
    Bytes png;
};

// For each animated cursor its strip, NAME.png, and its animation, NAME.animated.png.
std::vector<Strip> DrawStepStrips(const LoadedPackage &package, Font &font, int codePage,
                                  const fs::path &folder) {
    std::vector<Strip> strips;
    // Two entries may share a name: the later ones are numbered, as extract numbers them.
    std::set<std::string> taken;
    for (const CursorEntry *entry = package.entries(); entry; entry = entry->next) {
        if (!entry->animated)
            continue;
        const std::string name = PackageTextToUtf8(entry->name, codePage);
        std::string candidate = name;
        for (int number = 2; taken.count(LowerAscii(candidate)); ++number)
            candidate = name + " (" + std::to_string(number) + ")";
        taken.insert(LowerAscii(candidate));
        const fs::path path = folder / PathFromUtf8(candidate + ".png");
        strips.push_back({path, DrawStepStrip(font, *entry, codePage, ShowPath(path))});
        const fs::path animated = folder / PathFromUtf8(candidate + ".animated.png");
        strips.push_back(
            {animated, DrawStepAnimation(font, *entry, codePage, ShowPath(animated))});
    }
    return strips;
}

} // namespace

std::vector<std::string> WritePreviewSheet(const PreviewRequest &request,
                                           std::vector<std::string> *written) {
    std::vector<std::string> warnings;
    SetDisplayBackground(Window.red, Window.green, Window.blue);
    int codePage = DEFAULT_CODE_PAGE;
    std::string where;
    std::unique_ptr<LoadedPackage> package = LoadInput(request, codePage, where, warnings);
    const int count = package->listedCount();
    if (count == 0)
        Fail(where, "the installer lists no cursor: there is nothing to preview");
    Font font(request.font.empty() ? FindFont() : request.font);

    int rows = request.rows;
    if (rows <= 0)
        while (static_cast<long long>(rows) * rows < count)
            ++rows;
    rows = std::min(rows, count);
    const int columns = (count + rows - 1) / rows;
    // libpng writes no picture over a million pixels wide or high, and most readers would
    // refuse one.
    if (static_cast<long long>(columns) * PREVIEW_CELL_WIDTH > 1000000 ||
        static_cast<long long>(rows) * PREVIEW_CELL_HEIGHT > 1000000)
        Fail(ShowPath(request.output), "would be over a million pixels wide or high: give "
                                       "--rows a value nearer the square root of the " +
                                           std::to_string(count) + " cursors");
    Sheet sheet(columns * PREVIEW_CELL_WIDTH, rows * PREVIEW_CELL_HEIGHT);
    int index = 0;
    for (const CursorEntry *entry = package->entries(); entry; entry = entry->next, ++index) {
        const int left = index / rows * PREVIEW_CELL_WIDTH;
        const int top = index % rows * PREVIEW_CELL_HEIGHT;
        DrawCell(sheet, font, *entry, codePage,
                 {left, top, left + PREVIEW_CELL_WIDTH, top + PREVIEW_CELL_HEIGHT});
    }
    const Bytes png = EncodePng(sheet, ShowPath(request.output));
    if (!request.steps.empty()) {
        std::vector<Strip> strips = DrawStepStrips(*package, font, codePage, request.steps);
        if (strips.empty())
            warnings.push_back(where + ": no animated cursor: no step strip was written");
        std::error_code error;
        if (!strips.empty())
            fs::create_directories(request.steps, error);
        if (!strips.empty() && (error || !fs::is_directory(request.steps)))
            Fail(ShowPath(request.steps), "cannot be created as a folder" +
                                              (error ? " (" + error.message() + ")"
                                                     : std::string()));
        for (const Strip &strip : strips) {
            WriteFileReplacing(strip.path, strip.png);
            if (written)
                written->push_back(ShowPath(strip.path));
        }
    }
    WriteFileReplacing(request.output, png);
    if (written)
        written->push_back(ShowPath(request.output));
    return warnings;
}

} // namespace pointwright
