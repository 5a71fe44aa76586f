/*
 * Turns a parsed library and the build options into an installer file. Each cursor path is
 * resolved to files (a folder to its .cur and .ani files in name order), and each file is read,
 * checked with the preview decoder and given an entry name in the build's one code page. The
 * stored entries are then laid out in one block, packed and written after the stub. Input problems
 * are gathered in a FailureList and raised together once every cursor has been tried, while things
 * the author may not expect come back as warnings. A Progress line on standard error is shared by
 * the read loop and, under a mutex, by the packing callbacks and the ticker.
 */
#include "pointwright/build.h"

#include "cursors/preview.h"
#include "package/names.h"
#include "package/package.h"
#include "pointwright/encodings.h"
#include "pointwright/failure.h"
#include "pointwright/files.h"
#include "pointwright/inputs.h"
#include "pointwright/languages.h"
#include "pointwright/package_writer.h"
#include "pointwright/parallel.h"
#include "pointwright/platform.h"
#include "pointwright/stub.h"
#include "pointwright/text.h"
#include "pages/web_address.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace pointwright {

namespace fs = std::filesystem;

namespace {

// Why the installer's own decoder finds no image in a file, said for the author; empty when
// it finds one. Such a file is left out of the installer, which the author would otherwise
// only find out there.
std::string NoImageReasonText(const Bytes &file) {
    // ExplainNoImage's verdict becomes a clause that LeftOutReason prefixes. NO_IMAGE_NONE gives
    // the empty string, which callers read as the file being listed, and any verdict not named
    // here falls to the out-of-memory text.
    switch (ExplainNoImage(file.data(), static_cast<unsigned>(file.size()))) {
    case NO_IMAGE_NONE: return "";
    case NO_IMAGE_NOT_A_CURSOR: return "its structure is not one the installer reads";
    case NO_IMAGE_EMPTY: return "it names no image, as its directory is empty or no animation "
                                "step shows a frame";
    case NO_IMAGE_OUTSIDE_FILE: return "its images run past the end of the file or frame";
    case NO_IMAGE_UNKNOWN_KIND: return "it holds no image of a kind the installer reads, neither "
                                       "a 40-byte bitmap header nor a PNG stream";
    case NO_IMAGE_BAD_BITMAP: return "its bitmap headers give a zero, negative or too large size";
    case NO_IMAGE_PNG_UNSUPPORTED: return "its PNG images are interlaced or too large, "
                                          "which the installer does not show";
    case NO_IMAGE_PNG_DAMAGED: return "its PNG images are damaged";
    default: return "memory ran out while reading it";
    }
}

// Decimal megabytes with one decimal place: 1,500,000 bytes gives "1.5 MB", and LARGE_CURSOR_BYTES
// (16,777,216) gives "16.8 MB".
std::string Megabytes(unsigned long long bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

// One line on standard error, rewritten in place, for builds long enough to wonder about;
// only on a terminal (never in a log or a pipe), and at most ten times a second.
class Progress {
  public:
    explicit Progress(bool shown) : shown_(shown) {}
    ~Progress() { Clear(); }

    // always skips the 100 ms throttle; the ticker passes true so that its seconds show even right
    // after a piece was reported. The text starts with a carriage return and ends with the ANSI
    // erase-to-end-of-line sequence, so a shorter text fully replaces a longer one on the same
    // line.
    void Show(const std::string &text, bool always = false) {
        if (!shown_)
            return;
        auto now = std::chrono::steady_clock::now();
        if (!always && now - last_ < std::chrono::milliseconds(100))
            return;
        last_ = now;
        std::fprintf(stderr, "\rpointwright: %s\033[K", text.c_str());
        std::fflush(stderr);
        written_ = true;
    }

    // Erases the line only when something was written, so standard error is untouched when
    // progress is off. The destructor calls it too, so the line is also removed when the owning
    // scope is left early.
    void Clear() {
        if (written_)
            std::fputs("\r\033[K", stderr);
        written_ = false;
    }

  private:
    bool shown_;
    bool written_ = false;
    std::chrono::steady_clock::time_point last_{};
};

} // namespace

// The extension is lowercased first, so "ARROW.CUR" counts. path::extension takes the text from
// the last dot, so "arrow.cur.bak" does not.
bool HasCursorExtension(const fs::path &path) {
    std::string extension = LowerAscii(path.extension().u8string());
    return extension == ".cur" || extension == ".ani";
}

bool IsAnimatedFile(const unsigned char *file, size_t size) {
    return size >= 4 && std::memcmp(file, "RIFF", 4) == 0;
}

bool IsAnimatedFile(const Bytes &file) {
    return IsAnimatedFile(file.data(), file.size());
}

// Runs the installer's own decoder over a file: an entry without any preview image is left
// out of the installer, which the author would otherwise only find out there.
bool YieldsPreviewImage(const Bytes &file) {
    // The entry points at the caller's bytes rather than holding a copy, so file must outlive the
    // decoding below.
    CursorEntry entry{};
    entry.fileBytes = const_cast<unsigned char *>(file.data());
    entry.fileSize = static_cast<unsigned>(file.size());
    entry.animated = IsAnimatedFile(file);
    if (entry.animated)
        DecodeAnimatedCursor(&entry);
    else
        DecodeStaticCursor(&entry);
    // A non-null images list means at least one image was decoded. It is released here, so only
    // the verdict is returned.
    bool yields = entry.images != nullptr;
    ReleasePreviewImages(entry.images);
    return yields;
}

namespace {

// The completion page offers the website only when it would open it; anything else the
// author would only find missing there.
void CheckWebsite(const std::string &stored, const AuthorText &source,
                  std::vector<std::string> &warnings) {
    char address[WEB_ADDRESS_SIZE];
    // An empty stored website means none was given, and nothing is said. ComposeWebAddress
    // returning true means the address is accepted. The stored, code-page form is checked, since
    // that is what the package holds.
    if (stored.empty() || ComposeWebAddress(stored.c_str(), address, sizeof address))
        return;
    warnings.push_back(Place(source.origin, source.origin.firstLine) +
                       ": the installer will not offer the website \"" + source.utf8 +
                       "\": it opens only an address that starts with http://, https:// or www., "
                       "has no blank, control character or double quote, and is at most 2083 "
                       "characters long");
}

} // namespace

std::string LeftOutReason(const Bytes &file) {
    const std::string why = NoImageReasonText(file);
    // An empty verdict stays empty, so callers test for emptiness to know the file will be listed.
    // A non-empty one is a clause that ReadCursorEntry and BuildInstaller complete with what they
    // do with the file.
    return why.empty() ? why : "the installer can decode no image from this file: " + why;
}

PackageEntry ReadCursorFile(const fs::path &path, int codePage, std::vector<std::string> &warnings,
                            std::string *leftOut, const CursorName *name) {
    std::string where = ShowPath(path);
    // The first bytes tell a cursor from anything else: a large file of another kind is
    // refused without being read.
    unsigned long long size = 0;
    // ReadFileHead gives at most CURSOR_HEAD_SIZE bytes and sets size to the whole file's length;
    // IsCursorHead is given both.
    Bytes head = ReadFileHead(path, CURSOR_HEAD_SIZE, &size);
    // "MZ" at the start is the header of a DOS or Windows executable, so a program picked by
    // mistake is named as such.
    if (!IsCursorHead(head.data(), head.size(), size))
        Fail(where, head.size() >= 2 && head[0] == 'M' && head[1] == 'Z'
                        ? "not a cursor file (a Windows program)"
                        : "not a cursor file");
    if (size > LARGE_CURSOR_BYTES)
        warnings.push_back(where + ": is " + Megabytes(size) +
                           "; the installer reads each cursor whole into memory to list "
                           "it, and no cursor needs a file this large");

    PackageEntry entry;
    // The entry name is worked out before the whole file is read. A name that cannot be encoded or
    // is too long therefore fails without reading a large file.
    entry.name = EntryName(path, codePage, name);
    entry.file = ReadFileBytes(path);
    if (!IsCursorFile(entry.file)) // changed since its first bytes were read
        Fail(where, "not a cursor file");
    // An icon file is read like a cursor, but has no hot spot to point with.
    if (entry.file[2] == 1)
        warnings.push_back(where + ": is an icon, not a cursor: it has no hot spot, so "
                                   "Windows would point with its top left corner");
    // The buffer starts zeroed and EntryName caps the name at ENTRY_NAME_MAX bytes. The copy
    // therefore stays NUL-terminated as long as that cap is below ENTRY_NAME_SIZE.
    char safe[ENTRY_NAME_SIZE] = {};
    std::memcpy(safe, entry.name.data(), entry.name.size());
    MakeSafeFileName(safe, sizeof safe, static_cast<unsigned>(codePage));
    // The comparison reads safe up to its first NUL and is true whenever MakeSafeFileName changed
    // the name; both forms are shown back in UTF-8.
    if (entry.name != safe)
        warnings.push_back(where + ": the installer will write \"" +
                           PackageTextToUtf8(entry.name, codePage) + "\" as \"" +
                           PackageTextToUtf8(safe, codePage) + "\"");
    *leftOut = LeftOutReason(entry.file);
    return entry;
}

PackageEntry ReadCursorEntry(const fs::path &path, int codePage,
                             std::vector<std::string> &warnings, const CursorName *name) {
    std::string leftOut;
    PackageEntry entry = ReadCursorFile(path, codePage, warnings, &leftOut, name);
    if (!leftOut.empty())
        warnings.push_back(ShowPath(path) + ": " + leftOut + " and will leave it out");
    return entry;
}

std::vector<fs::path> CursorFilesAt(const fs::path &path) {
    std::error_code error;
    // A missing path is refused here only when it reads as an unmatched pattern. A missing plain
    // name falls through and is returned as itself.
    if (!fs::exists(path, error) && IsUnmatchedPattern(path.u8string()))
        Fail(ShowPath(path), "no file matches this pattern");
    if (!fs::is_directory(path, error))
        return {path};
    std::vector<std::pair<std::string, fs::path>> found;
    // Errors are collected in error rather than thrown; the loop stops at the first one and the
    // folder is refused below. Subfolders are not entered.
    for (fs::directory_iterator item(path, error), end; !error && item != end;
         item.increment(error)) {
        std::error_code kindError;
        // A subfolder named like a cursor file is skipped. If an entry's kind cannot be read,
        // is_directory gives false and the entry is kept as a file.
        if (HasCursorExtension(item->path()) && !item->is_directory(kindError))
            found.emplace_back(item->path().filename().u8string(), item->path());
    }
    if (error)
        Fail(ShowPath(path), "the folder cannot be read (" + error.message() + ")");
    if (found.empty())
        Fail(ShowPath(path), "the folder holds no .cur or .ani file");
    // Sorting on the file name kept beside each path makes the package order independent of the
    // order in which the system lists the folder.
    std::sort(found.begin(), found.end(),
              [](const auto &a, const auto &b) { return NameOrder(a.first, b.first); });
    std::vector<fs::path> files;
    for (auto &[name, file] : found)
        files.push_back(std::move(file));
    return files;
}

std::vector<CursorFile> LibraryCursorFiles(const LibrarySource &library, FailureList &failures) {
    std::vector<CursorFile> files;
    // cursorNames runs parallel to cursors and may be shorter; a missing or empty name leaves the
    // file's own name in use.
    for (size_t i = 0; i < library.cursors.size(); ++i) {
        const CursorName *name =
            i < library.cursorNames.size() && !library.cursorNames[i].utf8.empty()
                ? &library.cursorNames[i]
                : nullptr;
        // Each cursor path is tried on its own, so one bad path is reported alongside the others
        // rather than hiding them.
        failures.Try([&] {
            std::vector<fs::path> found = CursorFilesAt(library.cursors[i]);
            std::error_code error;
            if (name && fs::is_directory(library.cursors[i], error))
                Fail(name->where, "'name' names one cursor file, and " +
                                      ShowPath(library.cursors[i]) + " is a folder");
            // The results point into library.cursorNames, so the library must outlive the returned
            // list.
            for (fs::path &file : found)
                files.push_back({std::move(file), name});
        });
    }
    return files;
}

std::string CursorNameUtf8(const CursorFile &file) {
    return file.name ? file.name->utf8 : file.path.stem().u8string();
}

std::string EntryName(const fs::path &cursor, int codePage, const CursorName *given) {
    std::string where = given ? given->where : ShowPath(cursor);
    std::string name = EncodeAuthorText(CursorNameUtf8({cursor, given}), codePage,
                                        TextOrigin{where, 0}, LineEnds::Keep);
    // The limit counts encoded bytes, not letters. In a double-byte page such as 932 a kanji takes
    // two bytes, so fewer letters fit.
    if (name.size() > ENTRY_NAME_MAX)
        Fail(where, "the name is " + std::to_string(name.size()) + " bytes in code page " +
                        std::to_string(codePage) + ", more than the " +
                        std::to_string(ENTRY_NAME_MAX) + " an entry can hold");
    return name;
}

void AddCodePageAdvice(const std::string &where, std::vector<std::string> texts,
                       const std::vector<CursorFile> &cursors, bool described,
                       FailureList &failures) {
    for (const CursorFile &cursor : cursors)
        texts.push_back(CursorNameUtf8(cursor));
    std::vector<int> holding = CodePagesHolding(texts);
    // No advice is given when no page holds everything (CodePagesHolding also gives none for text
    // that is not UTF-8), or when the default page already does.
    if (holding.empty() || holding.front() == DEFAULT_CODE_PAGE)
        return;
    // A double-byte code page holds some Latin letters too, but is no choice for them.
    if (holding.front() < 932 || holding.front() > 950)
        holding.erase(std::remove_if(holding.begin(), holding.end(),
                                     [](int page) { return page >= 932 && page <= 950; }),
                      holding.end());
    // The first page becomes the advice and the rest are offered as alternatives. With holding
    // 1250, 1257, 936, the double-byte 936 was dropped above, and the message names code page 1250
    // "(or 1257)" and suggests --codepage 1250.
    const std::string first = std::to_string(holding.front());
    holding.erase(holding.begin());
    failures.Add({where + ": no code page is given, and " + std::to_string(DEFAULT_CODE_PAGE) +
                  " cannot hold every text and name; code page " + first +
                  (holding.empty() ? std::string() : " (or " + CodePageList(holding) + ")") +
                  " can: " +
                  (described ? "add 'codepage = " + first + "' to the description, or " : "") +
                  "give --codepage " + first});
}

namespace {

// A missing title or cursor list is only a problem of its own when no bad line may have been
// meant for it; a title of blanks is one the installer cannot show.
void CheckLibraryHasWhatItNeeds(const LibrarySource &library, FailureList &failures) {
    const AuthorText &title = library.texts[TEXT_TITLE];
    if (library.problems.empty() && title.utf8.empty())
        failures.Add({library.where + ": no title: a library needs one"});
    // A title made only of spaces, tabs, CR and LF is blank. An empty title is handled just above,
    // so the two messages never come together.
    if (!title.utf8.empty() && title.utf8.find_first_not_of(" \t\r\n") == std::string::npos)
        failures.Add({Place(title.origin, title.origin.firstLine) +
                      ": the title is blank: a library needs one the installer can show"});
    if (library.problems.empty() && library.cursors.empty())
        failures.Add({library.where + ": no cursor files: a library needs at least one"});
}

const char *PackerName(Packer packer) {
    switch (packer) {
    case Packer::Zopfli: return "zopfli";
    case Packer::Libdeflate: return "libdeflate at level 12";
    default: return "zlib at level 9";
    }
}

} // namespace

std::vector<std::string> BuildInstaller(const BuildRequest &request, BuildSummary *summary) {
    const auto started = std::chrono::steady_clock::now();
    const LibrarySource &library = request.library;
    // The command line wins over the description, which wins over DEFAULT_CODE_PAGE; every text
    // and entry name below is encoded in this one page.
    int codePage = request.codePage.value_or(library.codePage.value_or(DEFAULT_CODE_PAGE));
    std::vector<std::string> warnings;
    unsigned threads = PackingThreads(); // a bad POINTWRIGHT_THREADS fails before any reading

    // Every problem with the inputs is gathered before failing, so that an author sees
    // them all at once.
    FailureList failures;
    failures.Add(library.problems);
    CheckLibraryHasWhatItNeeds(library, failures);
    if (!request.dryRun)
        failures.Try([&] { RequireFolderFor(request.output); });

    std::vector<CursorFile> named = LibraryCursorFiles(library, failures);
    std::vector<fs::path> cursors;
    for (const CursorFile &file : named)
        cursors.push_back(file.path);

    // Nothing is read in full, let alone written, before the output is known to be none of
    // the inputs.
    std::vector<fs::path> inputs = cursors;
    if (!library.description.empty())
        inputs.push_back(library.description);
    for (const AuthorText &text : library.texts)
        if (!text.file.empty())
            inputs.push_back(text.file);
    if (request.stub)
        inputs.push_back(*request.stub);
    if (!request.dryRun)
        RefuseOutputOverInputs(request.output, inputs);

    Bytes stub;
    failures.Try([&] { stub = LoadStub(request.stub); });

    PackageContent content;
    for (int text = 0; text < TEXT_COUNT; ++text) {
        const AuthorText &source = library.texts[text];
        // A text that fails to encode is not assigned. Its failure waits in the list while the
        // checks below go on.
        failures.Try([&] {
            content.texts[text] =
                EncodeAuthorText(source.utf8, codePage, source.origin, LineEnds::CrLf);
        });
    }
    CheckWebsite(content.texts[TEXT_WEBSITE], library.texts[TEXT_WEBSITE], warnings);
    // Checked as stored, in the code page, since that is what the installer filters.
    for (auto [text, page] : {std::pair{TEXT_INFORMATION, "information"},
                              std::pair{TEXT_AGREEMENT, "licence"}}) {
        failures.Add(LanguageDirectiveSlips(content.texts[text], library.texts[text].origin));
        for (std::string &warning :
             LanguageSectionWarnings(content.texts[text], library.texts[text].origin, page))
            warnings.push_back(std::move(warning));
    }

    Progress progress(request.progress);
    std::map<std::string, std::string> firstWithName;
    unsigned long long bytesRead = 0;
    size_t done = 0, leftOutCount = 0;
    for (size_t index = 0; index < cursors.size(); ++index) {
        const fs::path &path = cursors[index];
        // Shown before each read, so the count is of files finished, starting at "read 0 of N".
        // Calls within 100 ms of the last shown one are dropped.
        progress.Show("read " + std::to_string(done) + " of " + std::to_string(cursors.size()) +
                      " cursor files (" + Megabytes(bytesRead) + ")");
        ++done;
        std::string leftOut;
        PackageEntry entry;
        // A file that fails is skipped, so the remaining files are still read and their problems
        // gathered.
        if (!failures.Try([&] {
                entry = ReadCursorFile(path, codePage, warnings, &leftOut, named[index].name);
            }))
            continue;
        bytesRead += entry.file.size();
        if (!leftOut.empty() && !request.keepUndecodable) {
            warnings.push_back(ShowPath(path) + ": " + leftOut +
                               " and would leave it out: not stored");
            ++leftOutCount;
            continue;
        }
        if (!leftOut.empty())
            warnings.push_back(ShowPath(path) + ": " + leftOut +
                               " and will leave it out (stored, as asked)");
        if (summary)
            summary->cursors.push_back(ShowPath(path) + ": " +
                                       (IsAnimatedFile(entry.file) ? "animated, " : "static, ") +
                                       std::to_string(entry.file.size()) + " bytes, as \"" +
                                       PackageTextToUtf8(entry.name, codePage) + "\"");
        // Names clash after ASCII lowercasing of the encoded bytes: "Arrow" and "ARROW" do, while
        // non-ASCII letters that differ only in case do not. Both entries are stored, and the
        // warning names the first path that had the name.
        std::string key = LowerAscii(entry.name);
        auto [first, added] = firstWithName.emplace(key, ShowPath(path));
        if (!added)
            warnings.push_back(ShowPath(path) + ": has the same name as " + first->second +
                               "; the installer will give this one a numbered name");
        content.entries.push_back(std::move(entry));
    }
    progress.Clear();
    // Code page advice is added only to a build that fails anyway and in which neither the command
    // line nor the description chose a page. It weighs every text and every resolved cursor name,
    // including those of files that failed to read.
    if (!failures.empty() && !request.codePage && !library.codePage) {
        std::vector<std::string> texts;
        for (const AuthorText &text : library.texts)
            texts.push_back(text.utf8);
        AddCodePageAdvice(library.where, texts, named, !library.description.empty(), failures);
    }
    failures.ThrowIfAny();
    // A cursor that failed left a failure in the list raised just above. No entries here therefore
    // means every file was left out, and leftOutCount is their number.
    if (content.entries.empty())
        Fail(library.where, "the installer can show none of the " + std::to_string(leftOutCount) +
                                " cursor files: there would be nothing to install");
    if (summary) {
        summary->cursorCount = content.entries.size();
        summary->codePage = codePage;
        for (const PackageEntry &entry : content.entries)
            summary->fileBytes += entry.file.size();
    }
    if (request.dryRun)
        return warnings;

    std::vector<BlockSpan> files;
    Bytes block = LayOutPackageBlock(content, library.where, &files);
    content = PackageContent(); // the files are in the block now: half the memory
    Bytes packed;
    {
        // The packing threads report each piece packed; the clock's thread shows, between
        // pieces, that a long build is not stuck.
        std::mutex shown;
        // packedSoFar and seconds are written by the packing threads and by the ticker's thread,
        // and read by show, so they are touched only under the shown mutex.
        size_t packedSoFar = 0;
        int seconds = 0;
        auto show = [&](bool always) {
            progress.Show("packed " + Megabytes(packedSoFar) + " of " + Megabytes(block.size()) +
                              (seconds > 0 ? " (" + std::to_string(seconds) + " s)" : ""),
                          always);
        };
        // Each tick bypasses the throttle, so the elapsed seconds update even when no piece has
        // finished.
        Ticker ticker(request.progress, [&](int elapsed) {
            std::lock_guard<std::mutex> lock(shown);
            seconds = elapsed;
            show(true);
        });
        packed = PackBlock(
            block, files, library.where, request.packer,
            [&](size_t at, size_t) {
                std::lock_guard<std::mutex> lock(shown);
                packedSoFar = at;
                show(false);
            },
            threads);
    }
    progress.Clear();
    const size_t blockSize = block.size();
    block = Bytes();
    WriteInstaller(request.output, stub, "the stub", packed);
    if (summary) {
        summary->blockBytes = blockSize;
        summary->packedBytes = packed.size();
        summary->installerBytes = PACKAGE_OFFSET + 4 + packed.size();
        summary->packer = PackerName(request.packer);
        summary->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                         started).count();
    }
    return warnings;
}

} // namespace pointwright
