// What the built installer carries: every string of every language exactly, every page
// template in every language, the icon, the banner picture, version information and the
// manifest.
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include "pe_resources.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// Window and dialog style bits (the Windows headers are not available natively).
constexpr uint32_t WS_POPUP_BIT = 0x80000000u, WS_VISIBLE_BIT = 0x10000000u,
                   WS_CAPTION_BITS = 0x00C00000u, WS_SYSMENU_BIT = 0x00080000u,
                   DS_MODALFRAME_BIT = 0x80u, DS_SETFONT_BIT = 0x40u;

// Both are filled by main before doctest runs any case, so the cases work only through this
// program's main. Resources maps each resource to its bytes, and Stub is the whole file for the
// header checks.
std::map<ResourceKey, Bytes> Resources;
Bytes Stub;  // the whole file

// Returns the first match for a type and name, whatever the language. Since the map orders by
// type, name and then language, that is the lowest language number.
const Bytes *Find(const std::string &type, const std::string &name)
{
    for (const auto &[key, data] : Resources)
        if (key.type == type && key.name == name)
            return &data;
    return nullptr;
}

// These go through vector::at, so a read past the end throws std::out_of_range, which doctest
// reports as a failure of the running case.
uint16_t U16(const Bytes &b, size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }
uint32_t U32(const Bytes &b, size_t at) { return U16(b, at) | uint32_t(U16(b, at + 2)) << 16; }

// One entry of the packed resource: its name, the language word stored with it and its bytes.
struct Template {
    std::string name;
    uint32_t language;
    Bytes data;
};

// Every entry of the compressed resource: the page templates, the string table blocks
// ("STR:n") and the bitmaps ("BMP:n").
std::vector<Template> PackedEntries()
{
    // The stored resource is a 32-bit uncompressed size followed by a zlib stream. Once inflated,
    // it starts with an entry count. Each entry is a NUL-terminated name padded to a 4-byte
    // boundary, then a language word, a length word and that many bytes, padded again to 4.
    // REQUIRE stops the case if inflating fails.
    const Bytes *stored = Find("#10", "DIALOGS");
    REQUIRE(stored);
    uLongf size = U32(*stored, 0);
    Bytes plain(size);
    REQUIRE(uncompress(plain.data(), &size, stored->data() + 4, stored->size() - 4) == Z_OK);
    std::vector<Template> result;
    size_t at = 4;
    for (uint32_t i = 0, count = U32(plain, 0); i < count; i++) {
        Template t;
        t.name = reinterpret_cast<const char *>(&plain.at(at));
        // Skips the name and its NUL and rounds up to 4: at 4 with "MAINDLG" (7 characters) this
        // gives (4 + 7 + 4) & ~3 = 12, the first aligned offset past the NUL at 11.
        at = (at + t.name.size() + 4) & ~size_t(3);
        t.language = U32(plain, at);
        uint32_t length = U32(plain, at + 4);
        t.data.assign(plain.begin() + long(at + 8), plain.begin() + long(at + 8 + length));
        // The bytes start at at + 8; e.g. at 12 and length 10, they end at 30, which rounds up to
        // 32.
        at = (at + 8 + length + 3) & ~size_t(3);
        result.push_back(t);
    }
    return result;
}

const Bytes *FindPacked(const std::string &name)
{
    // The function-local static inflates the resource once per run, while DialogTemplates calls
    // PackedEntries afresh on every call.
    static const std::vector<Template> entries = PackedEntries();
    for (const Template &entry : entries)
        if (entry.name == name)
            return &entry.data;
    return nullptr;
}

std::vector<Template> DialogTemplates()
{
    std::vector<Template> dialogs;
    // Names with a colon are the "STR:n" and "BMP:n" entries, so only page templates remain.
    for (const Template &entry : PackedEntries())
        if (entry.name.find(':') == std::string::npos)
            dialogs.push_back(entry);
    return dialogs;
}

// The string of an id from the string table's blocks of 16.
std::string LoadString(unsigned id)
{
    // Blocks are numbered from 1 with 16 strings each, so id 506 is in block 506 / 16 + 1 = 32 at
    // position 506 % 16 = 10. Each string is a 16-bit length followed by that many UTF-16 units,
    // so the loop steps past the 10 earlier ones by their lengths. A missing block reads as "",
    // the same as a string of length 0.
    const Bytes *block = FindPacked("STR:" + std::to_string(id / 16 + 1));
    if (!block)
        return "";
    size_t at = 0;
    for (unsigned i = 0; i < id % 16; i++)
        at += 2 + 2 * U16(*block, at);
    uint16_t length = U16(*block, at);
    std::vector<uint16_t> text;
    for (uint16_t i = 0; i < length; i++)
        text.push_back(U16(*block, at + 2 + 2 * i));
    return Utf16ToUtf8(text.data(), text.size());
}

// Parsed view of one template. The id-keyed maps leave out items with id -1 and keep the last of
// any repeated id. texts and items keep every control, so lookups by text or position reach those
// too.
struct Dialog {
    uint32_t style = 0;
    uint16_t cx = 0, cy = 0, pointSize = 0;
    std::string caption, font;
    std::map<int, std::string> controls;  // id -> text
    std::map<int, std::string> classes;   // id -> class name or "#ordinal"
    std::map<int, uint32_t> styles;       // id -> window style
    std::vector<std::string> texts;       // every control's text, in template order
    struct Item {
        int id;
        std::string className, text;
        uint32_t style;
        int x, y, cx, cy;
    };
    std::vector<Item> items;              // every control, in template order
};

// A string or ordinal field of a template; advances at.
std::string SzOrOrd(const Bytes &b, size_t &at)
{
    // 0xFFFF marks an ordinal held in the next word, e.g. FFFF 0082 gives "#130" and consumes 4
    // bytes. Otherwise the field is a NUL-terminated UTF-16 string whose terminator is consumed
    // too, so an empty string takes just 2 bytes.
    if (U16(b, at) == 0xFFFF) {
        at += 4;
        return "#" + std::to_string(U16(b, at - 2));
    }
    std::vector<uint16_t> text;
    while (uint16_t c = U16(b, at)) {
        text.push_back(c);
        at += 2;
    }
    at += 2;
    return Utf16ToUtf8(text.data(), text.size());
}

Dialog ParseDialog(const Bytes &b)
{
    Dialog d;
    // An extended template starts with version 1 and signature 0xFFFF, which puts the style at 12
    // and the item count at 16; a classic one has the style at 0 and the count at 8. In both
    // layouts x, y, cx and cy follow the count, so cx is at count + 6 and cy at count + 8.
    bool extended = U16(b, 0) == 1 && U16(b, 2) == 0xFFFF;
    size_t at = extended ? 12 : 0;
    d.style = U32(b, extended ? 12 : 0);
    at = extended ? 16 : 8;
    uint16_t count = U16(b, at);
    d.cx = U16(b, at + 6);
    d.cy = U16(b, at + 8);
    at += 10;
    SzOrOrd(b, at);  // menu
    SzOrOrd(b, at);  // class
    d.caption = SzOrOrd(b, at);
    // The font block follows the caption: a point size, then in the extended layout a weight, an
    // italic byte and a charset byte (4 more bytes), and then the face name.
    if (d.style & DS_SETFONT_BIT) {
        d.pointSize = U16(b, at);
        at += extended ? 6 : 2;
        d.font = SzOrOrd(b, at);
    }
    for (uint16_t i = 0; i < count; i++) {
        // Every item starts on a 4-byte boundary. A classic item holds style, extended style, the
        // box at +8 and a 16-bit id at +16, 18 bytes in all. An extended item holds help id,
        // extended style, style at +8, the box at +12 and a 32-bit id at +20, 24 bytes in all.
        at = (at + 3) & ~size_t(3);
        int id;
        const size_t box = at + (extended ? 12 : 8);  // x, y, cx, cy
        const uint32_t style = U32(b, at + (extended ? 8 : 0));
        if (extended) {
            id = int32_t(U32(b, at + 20));
            at += 24;
        } else {
            // Sign-extended so that 0xFFFF reads as -1, the id the maps below skip.
            id = int16_t(U16(b, at + 16));
            at += 18;
        }
        std::string className = SzOrOrd(b, at);
        std::string text = SzOrOrd(b, at);
        // The creation-data word counts the bytes after it, so a value of 0 skips just the word
        // itself.
        at += 2 + U16(b, at);  // creation data
        d.items.push_back({id, className, text, style, int16_t(U16(b, box)), int16_t(U16(b, box + 2)),
                           int16_t(U16(b, box + 4)), int16_t(U16(b, box + 6))});
        d.texts.push_back(text);
        if (id != -1) {
            d.controls[id] = text;
            d.classes[id] = className;
            d.styles[id] = style;
        }
    }
    return d;
}

std::string Lower(std::string text)
{
    // Goes through unsigned char because UTF-8 bytes are negative as char, and passing a negative
    // value other than EOF to std::tolower is undefined.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The seven language suffixes of template names, with "" for English. The cases that loop over
// this list fail when any language's template is missing.
const std::vector<std::string> Suffixes = {"", "_FR", "_GE", "_DU", "_RU", "_CN", "_SR"};

}  // namespace

TEST_CASE("every string of every language, exactly")
{
    // Offsets in the order english, french, dutch, german, chinese, serbian, russian.
    const unsigned offsets[] = {0, 100, 200, 300, 400, 500, 600};
    struct Row {
        unsigned id;
        const char *texts[7];
    };
    // Each language's copy of a string sits at a fixed distance from the English id, e.g. German
    // "%d KB" is 506 + 300 = 806. The (static) and (animated) rows expect the other languages' ids
    // to read as empty.
    const Row rows[] = {
        {501, {"Cursor Library Installation", "Installation d'une bibliothèque de curseur",
               "Curseur Bibliotheek Installatie", "Cursor-Bibliothek Installation", "图标库安装",
               "Instalacija biblioteke ikona", "Установка библиотеки значков"}},
        {504, {"(untitled)", "(sans nom)", "(naamloos)", "(Unbenannt)", "(untitled)", "(nenaslovljeno)",
               "(безымянный)"}},
        {506, {"%d Kb", "%d Ko", "%d Kb", "%d KB", "%d Kb", "%d Kb", "%d Кб"}},
        {507, {"My Cursors", "Mes Curseurs", "Mijn Curseurs", "Eigene Cursors", "我的图标", "Moje Ikone",
               "Мои значки"}},
        {508, {"Please choose a destination folder below:",
               "Veuillez choisir un dossier de destination ci-dessous:", "Kies hieronder een bestemmingsmap:",
               "Bitte wählen Sie unten einen Zeilpfad aus:", "请在下方选择目标文件夹:",
               "Molim Vas izaberite zeljenu fasciklu:", "Укажите папку назначения:"}},
        {513, {"Unable to initialize install.\nError reading Cursor Library data. ",
               "Impossible d'initialiser la procédure d'installation.\nErreur lors de l'extraction de la "
               "bibliothèque de curseurs. ",
               "Kan de instal niet initialiseren.\nFout tijdens lezen van Ikoon Bibliotheek gegevens. ",
               "Die Installation kann nicht gestartet werden.\nFehler beim Lesen der Cursor-Bibliotheksdaten. ",
               "无法初始化安装.\n读取图标库数据出错.",
               "Nije moguce pokrenuti instalaciju.\nGreska prilikom citanja podataka biblioteke. ",
               "Невозможно инициализировать установку.\nОшибка чтения данных библиотеки значков. "}},
        {515, {"(static)", "", "", "", "", "", ""}},
        {516, {"(animated)", "", "", "", "", "", ""}},
    };
    for (const Row &row : rows)
        for (int language = 0; language < 7; language++) {
            CAPTURE(row.id + offsets[language]);
            CHECK(LoadString(row.id + offsets[language]) == row.texts[language]);
        }
}

TEST_CASE("every page template in every language")
{
    std::vector<Template> templates = DialogTemplates();
    std::set<std::string> names;
    // Names must be unique because every later lookup takes the first template with a given name.
    for (const Template &t : templates)
        CHECK_MESSAGE(names.insert(t.name).second, "duplicate template " << t.name);
    for (const char *page : {"MAINDLG", "INFORMATION", "AGREEMENT", "CHOOSEFOLDER", "COPYPROGRESS",
                             "INSTALLDONE", "INSTALLERROR"})
        for (const std::string &suffix : Suffixes) {
            std::string name = page + suffix;
            CAPTURE(name);
            auto found = std::find_if(templates.begin(), templates.end(),
                                      [&](const Template &t) { return t.name == name; });
            REQUIRE(found != templates.end());
            CHECK(found->language == (suffix == "_CN" ? 2052u : suffix == "_RU" ? 1049u : 1033u));
            Dialog d = ParseDialog(found->data);
            const uint32_t style = WS_POPUP_BIT | WS_VISIBLE_BIT | WS_CAPTION_BITS | WS_SYSMENU_BIT |
                                   DS_MODALFRAME_BIT | DS_SETFONT_BIT;
            CHECK((d.style & style) == style);
            CHECK(d.cx == 333);
            CHECK(d.cy == 230);
            CHECK(d.font == "MS Shell Dlg");
            CHECK(d.pointSize == 8);
            // The caption must begin with " %s - ". The search for '%' starts at index 2, past the
            // one at index 1, so any second placeholder makes the check fail.
            CHECK(d.caption.rfind(" %s - ", 0) == 0);
            CHECK(d.caption.find('%', 2) == std::string::npos);  // exactly one placeholder
            CHECK(d.controls.count(2) == 1);
            CHECK(d.controls.count(10008) == 1);
            CHECK(d.controls.count(10009) == 1);
        }
}

TEST_CASE("icon, banner picture, version information and manifest")
{
    const Bytes *group = Find("#14", "FERNHOLD");
    REQUIRE(group);
    // A group icon resource is a 6-byte header with the image count at +4, then 14-byte entries.
    // Each entry's first byte is the width, with 0 standing for 256, and its bit count is at +6.
    // The set compares sizes and depths whatever the entry order.
    REQUIRE(U16(*group, 4) == 5);
    std::set<std::pair<int, int>> images;  // (size, bits)
    for (int i = 0; i < 5; i++) {
        size_t at = 6 + 14 * i;
        int size = group->at(at) ? group->at(at) : 256;
        images.insert({size, U16(*group, at + 6)});
    }
    CHECK(images == std::set<std::pair<int, int>>{{16, 8}, {32, 8}, {16, 32}, {32, 32}, {48, 32}});

    const Bytes *banner = FindPacked("BMP:102");
    REQUIRE(banner);
    // The picture is stored as a bitmap info header without a file header: width at +4, height at
    // +8, bit count at +14 and 40 header bytes. 48 pixels of 3 bytes make rows of 144 bytes,
    // already a multiple of 4, so the size is 40 + 6912 with no padding or colour table.
    CHECK(U32(*banner, 4) == 48);
    CHECK(U32(*banner, 8) == 48);
    CHECK(U16(*banner, 14) == 24);
    CHECK(banner->size() == 40 + 48 * 48 * 3);
    // Only the compressed resource carries strings and the picture.
    CHECK(!Find("#6", "#32"));
    CHECK(!Find("#2", "#102"));

    const Bytes *version = Find("#16", "#1");
    REQUIRE(version);
    auto has = [&](const Bytes &data, const std::string &ascii, bool wide) {
        // With wide set, each ASCII character gets a following zero byte to match UTF-16LE text,
        // e.g. "Ab" becomes 41 00 62 00. No terminator is added, so a match may sit inside longer
        // text.
        std::string needle;
        for (char c : ascii) {
            needle += c;
            if (wide)
                needle += '\0';
        }
        return std::string(data.begin(), data.end()).find(needle) != std::string::npos;
    };
    CHECK(has(*version, "Cursor Library Installation", true));
    CHECK(has(*version, "Fernhold", true));
    CHECK(has(*version, "040904E4", true));
    // The fixed part: file and product version 6.3.3.0.
    size_t fixed = std::string(version->begin(), version->end()).find("\xBD\x04\xEF\xFE");
    REQUIRE(fixed != std::string::npos);
    // Each version is a pair of words, high then low, each holding two 16-bit parts: 0x00060003 is
    // 6.3 and 0x00030000 is 3.0. Offsets +8 and +12 hold the file version, and +16 and +20 the
    // product version.
    CHECK(U32(*version, fixed + 8) == 0x00060003u);
    CHECK(U32(*version, fixed + 12) == 0x00030000u);
    CHECK(U32(*version, fixed + 16) == 0x00060003u);
    CHECK(U32(*version, fixed + 20) == 0x00030000u);

    const Bytes *manifest = Find("#24", "#1");
    REQUIRE(manifest);
    CHECK(has(*manifest, "Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", false));
    CHECK(has(*manifest, "requestedExecutionLevel level=\"asInvoker\"", false));
}

int main(int argc, char **argv)
{
    // The stub path must come first. doctest gets argv shifted by one, so the path takes the place
    // of the program name and the remaining options pass through.
    if (argc < 2) {
        fprintf(stderr, "usage: resource_tests STUB.exe [doctest options]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be read or parsed makes ReadPeResources throw here, outside any test
    // case, which ends the program before doctest starts.
    Resources = ReadPeResources(file);
    Stub = file;
    doctest::Context context(argc - 1, argv + 1);
    return context.run();
}

TEST_CASE("the copy page's texts in every language")
{
    struct Row {
        const char *suffix, *caption, *heading, *explanation, *group, *file, *folder, *cancel;
    };
    const Row rows[] = {
        {"", " %s - Installing Cursors", "Copying Cursors",
         "The program is copying the Cursors to the destination folder. Please wait...",
         " Copy in progress ", "File: ", "To: ", "Cancel"},
        {"_FR", " %s - Installation en cours", "Installation en cours",
         "Le programme copie la bibliothèque de curseurs dans le dossier de destination.",
         " Copie des fichiers en cours ", "Fichier: ", "Vers:", "Annuler"},
        {"_GE", " %s - Cursors installieren", "Cursors installieren",
         "Das Programm kopiert die Cursor-Bibliothek in den Zielordner. Bitte warten Sie...",
         " Kopiervorgang ", "Datei: ", "nach: ", "Abbrechen"},
        {"_DU", " %s - Installatie van de Ikonen", "Installatie van de Ikonen",
         "Het programma kopiëerd de Ikoon-bibliotheek naar de bestemmings Map. Moment...",
         " Bezig met kopiëren ", "Bestand: ", "Naar: ", "Annuleren"},
        {"_RU", " %s - Установка значков", "Установка значков",
         "Библиотека значков копируется в папку назначения. Подождите...", " Копирование ",
         "Файл: ", "В: ", "Отмена"},
        {"_CN", " %s - 正在安装图标", "正在安装图标", "本程序正在将图标库复制到目标文件夹. 请稍候...",
         "复制进行中", "文件: ", "到: ", "取消"},
        {"_SR", " %s - Instaliram ikone", "Instaliram ikone",
         "Program kopira biblioteku ikona u izabranu fasciklu. Molim Vas sacekajte...",
         " Kopiranje u toku ", "Datoteka: ", "U: ", "Ponisti"},
    };
    std::vector<Template> templates = DialogTemplates();
    for (const Row &row : rows) {
        std::string name = std::string("COPYPROGRESS") + row.suffix;
        CAPTURE(name);
        auto found = std::find_if(templates.begin(), templates.end(),
                                  [&](const Template &t) { return t.name == name; });
        REQUIRE(found != templates.end());
        Dialog d = ParseDialog(found->data);
        CHECK(d.caption == row.caption);
        CHECK(d.controls[10013] == row.heading);
        CHECK(d.controls[2] == row.cancel);
        // These four labels are matched by text, not by id, and each must occur exactly once among
        // the page's controls.
        for (const char *text : {row.explanation, row.group, row.file, row.folder})
            CHECK_MESSAGE(std::count(d.texts.begin(), d.texts.end(), text) == 1, text);
        CHECK(Lower(d.classes[10016]) == "msctls_progress32");  // class names ignore case
        CHECK(d.controls.count(10017) == 1);
        CHECK(d.controls.count(10018) == 1);
        CHECK(d.controls.size() == 8);  // 2, 10008, 10009, 10013, 10016, 10017, 10018, 10036
        // A file or folder name with "&" shows it rather than underlining the next letter.
        for (int id : {10017, 10018})
            CHECK((d.styles[id] & 0x80u) == 0x80u);  // SS_NOPREFIX
    }
}

namespace {

// The pages' texts as tests/page-texts.txt gives them: per template, the caption and the
// (id, text) of every control that has a text, in template order.
struct PageTexts {
    std::string caption;
    std::vector<std::pair<int, std::string>> controls;
};

std::map<std::string, PageTexts> ReadPageTexts()
{
    // PAGE_TEXTS gives the file's path. Blank lines and "#" comments are skipped. Every other line
    // is a template name, a tab, a control id or the word caption, a tab, and then a text. The
    // text runs from the first double quote after the second tab to the last one on the line, so
    // it may hold quotes of its own. Controls are kept in file order, which the texts case
    // compares with template order.
    std::ifstream in(PAGE_TEXTS);
    REQUIRE(in);
    std::map<std::string, PageTexts> pages;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        size_t open = line.find('"', tab2), close = line.rfind('"');
        // A malformed line stops the case, and the line is printed with the failure.
        REQUIRE_MESSAGE((tab2 != std::string::npos && open != std::string::npos && close > open), line);
        std::string name = line.substr(0, tab1), id = line.substr(tab1 + 1, tab2 - tab1 - 1);
        std::string text = line.substr(open + 1, close - open - 1);
        if (id == "caption")
            pages[name].caption = text;
        else
            pages[name].controls.push_back({std::stoi(id), text});
    }
    return pages;
}

Dialog FindDialog(const std::vector<Template> &templates, const std::string &name)
{
    auto found = std::find_if(templates.begin(), templates.end(),
                              [&](const Template &t) { return t.name == name; });
    // REQUIRE ends the calling case when no template has that name.
    REQUIRE_MESSAGE(found != templates.end(), name);
    return ParseDialog(found->data);
}

const Dialog::Item *FindItem(const Dialog &d, int id)
{
    // Searches items rather than controls, so id -1 and repeated ids are found; the first match
    // wins.
    for (const Dialog::Item &item : d.items)
        if (item.id == id)
            return &item;
    return nullptr;
}

// The standard control classes, whether stored by name or by ordinal.
std::string ClassName(const std::string &stored)
{
    // Standard classes may be stored as ordinals 128 to 130 or by name in any case, so e.g. "#128"
    // and "BUTTON" both become "button".
    if (stored == "#128")
        return "button";
    if (stored == "#129")
        return "edit";
    if (stored == "#130")
        return "static";
    return Lower(stored);
}

constexpr uint32_t ES_MULTILINE_BIT = 0x4, ES_AUTOVSCROLL_BIT = 0x40, ES_AUTOHSCROLL_BIT = 0x80,
                   ES_READONLY_BIT = 0x800, WS_VSCROLL_BIT = 0x00200000, WS_BORDER_BIT = 0x00800000,
                   WS_TABSTOP_BIT = 0x00010000, BS_TYPE_MASK = 0xF, BS_AUTOCHECKBOX_TYPE = 3,
                   BS_GROUPBOX_TYPE = 7, SS_TYPE_MASK = 0x1F, SS_RIGHT_TYPE = 2;

// Five pages in seven languages make the 35 entries expected from the text file.
const char *const TextPages[] = {"INFORMATION", "AGREEMENT", "CHOOSEFOLDER", "INSTALLDONE",
                                 "INSTALLERROR"};

}  // namespace

TEST_CASE("the information, agreement, folder, completion and error pages' texts in every language")
{
    std::vector<Template> templates = DialogTemplates();
    std::map<std::string, PageTexts> expected = ReadPageTexts();
    CHECK(expected.size() == 35);
    for (const char *page : TextPages)
        for (const std::string &suffix : Suffixes) {
            std::string name = page + suffix;
            CAPTURE(name);
            REQUIRE(expected.count(name) == 1);
            Dialog d = FindDialog(templates, name);
            CHECK(d.caption == expected[name].caption);
            // Controls without a text (lines, edit boxes) and the banner picture are left out.
            std::vector<std::pair<int, std::string>> shown;
            for (const Dialog::Item &item : d.items)
                if (!item.text.empty() && item.text[0] != '#')
                    shown.push_back({item.id, item.text});
            // Both id and text must match pair by pair, in the same order as the file lists them.
            CHECK(shown == expected[name].controls);
        }
}

TEST_CASE("the text boxes, the acceptance box, the folder box and the buttons of the pages")
{
    std::vector<Template> templates = DialogTemplates();
    const uint32_t textBox = ES_MULTILINE_BIT | ES_READONLY_BIT | ES_AUTOVSCROLL_BIT | WS_VSCROLL_BIT |
                             WS_BORDER_BIT | WS_TABSTOP_BIT;
    for (const std::string &suffix : Suffixes) {
        CAPTURE(suffix);
        Dialog info = FindDialog(templates, "INFORMATION" + suffix);
        Dialog agreement = FindDialog(templates, "AGREEMENT" + suffix);
        Dialog folder = FindDialog(templates, "CHOOSEFOLDER" + suffix);
        for (const Dialog *d : {&info, &agreement}) {
            const Dialog::Item *text = FindItem(*d, 10010);
            REQUIRE(text);
            CHECK(ClassName(text->className) == "edit");
            CHECK((text->style & textBox) == textBox);
            CHECK(text->x == 9);
            CHECK(text->y == 53);
            CHECK(text->cx == 314);
            // The information box is 140 units tall in every language; the agreement box is 126,
            // or 121 in German.
            CHECK(text->cy == (d == &info ? 140 : suffix == "_GE" ? 121 : 126));
        }
        const Dialog::Item *accept = FindItem(agreement, 10012);
        REQUIRE(accept);
        CHECK(ClassName(accept->className) == "button");
        // The low four bits of a button style select its kind, so the masked value is compared for
        // equality. A group box, type 7, has both bits of 3 set and would pass a plain bit test.
        CHECK((accept->style & BS_TYPE_MASK) == BS_AUTOCHECKBOX_TYPE);

        const Dialog::Item *edit = FindItem(folder, 10014);
        REQUIRE(edit);
        CHECK(ClassName(edit->className) == "edit");
        CHECK((edit->style & (ES_AUTOHSCROLL_BIT | WS_BORDER_BIT | WS_TABSTOP_BIT)) ==
              (ES_AUTOHSCROLL_BIT | WS_BORDER_BIT | WS_TABSTOP_BIT));
        CHECK((edit->style & ES_MULTILINE_BIT) == 0);

        // Back, Next and Cancel stand at the common places; French gives its longer texts room.
        for (const Dialog *d : {&info, &agreement, &folder}) {
            const Dialog::Item *back = FindItem(*d, 3), *next = FindItem(*d, 1), *cancel = FindItem(*d, 2);
            REQUIRE((back && next && cancel));
            const bool french = suffix == "_FR";
            CHECK(std::vector<int>{back->x, back->y, back->cx, back->cy} ==
                  (french ? std::vector<int>{122, 209, 70, 14} : std::vector<int>{147, 209, 57, 14}));
            CHECK(std::vector<int>{next->x, next->y, next->cx, next->cy} ==
                  (french ? std::vector<int>{195, 209, 70, 14} : std::vector<int>{207, 209, 57, 14}));
            CHECK(std::vector<int>{cancel->x, cancel->y, cancel->cx, cancel->cy} ==
                  std::vector<int>{273, 209, 50, 14});
        }

        Dialog done = FindDialog(templates, "INSTALLDONE" + suffix);
        const Dialog::Item *frame = FindItem(done, 10026);
        REQUIRE(frame);
        CHECK((frame->style & BS_TYPE_MASK) == BS_GROUPBOX_TYPE);
        // Only the Dutch completion page has the empty control 10025, which nothing uses.
        const Dialog::Item *extra = FindItem(done, 10025);
        CHECK((extra != nullptr) == (suffix == "_DU"));
        if (extra) {
            CHECK(extra->text.empty());
            CHECK(ClassName(extra->className) == "static");
            CHECK(std::vector<int>{extra->x, extra->y, extra->cx, extra->cy} ==
                  std::vector<int>{33, 106, 263, 26});
        }

        Dialog error = FindDialog(templates, "INSTALLERROR" + suffix);
        int bullets = 0;
        for (const Dialog::Item &item : error.items)
            if (item.text == (suffix == "_CN" ? "." : "•")) {
                bullets++;
                CHECK((item.style & SS_TYPE_MASK) == SS_RIGHT_TYPE);
            }
        CHECK(bullets == 3);
    }
}

TEST_CASE("the English completion and error pages' controls where they stand")
{
    std::vector<Template> templates = DialogTemplates();
    struct Place {
        const char *page;
        int index;  // among the controls that have a text, in template order
        int x, y, cx, cy;
    };
    const Place places[] = {
        {"INSTALLDONE", 0, 22, 53, 175, 10},   {"INSTALLDONE", 1, 22, 66, 283, 18},
        {"INSTALLDONE", 2, 268, 209, 55, 14},  {"INSTALLDONE", 3, 22, 90, 283, 26},
        {"INSTALLDONE", 4, 201, 118, 104, 14}, {"INSTALLDONE", 5, 19, 145, 294, 43},
        {"INSTALLDONE", 6, 33, 161, 145, 18},  {"INSTALLDONE", 7, 195, 161, 102, 14},
        {"INSTALLERROR", 0, 22, 53, 174, 10},  {"INSTALLERROR", 1, 22, 66, 283, 24},
        {"INSTALLERROR", 2, 19, 101, 294, 83}, {"INSTALLERROR", 3, 28, 117, 8, 8},
        {"INSTALLERROR", 4, 39, 117, 256, 17}, {"INSTALLERROR", 5, 28, 136, 8, 8},
        {"INSTALLERROR", 6, 39, 136, 263, 8},  {"INSTALLERROR", 7, 28, 146, 8, 8},
        {"INSTALLERROR", 8, 39, 146, 263, 26}, {"INSTALLERROR", 9, 190, 209, 71, 14},
        {"INSTALLERROR", 10, 273, 209, 50, 14},
    };
    for (const Place &place : places) {
        CAPTURE(place.page);
        CAPTURE(place.index);
        // The index counts only controls with a real text, using the same filter as the texts
        // case, so textless controls do not shift the indexes.
        std::vector<Dialog::Item> shown;
        for (const Dialog::Item &item : FindDialog(templates, place.page).items)
            if (!item.text.empty() && item.text[0] != '#')
                shown.push_back(item);
        REQUIRE(place.index < int(shown.size()));
        const Dialog::Item &item = shown[size_t(place.index)];
        CHECK(std::vector<int>{item.x, item.y, item.cx, item.cy} ==
              std::vector<int>{place.x, place.y, place.cx, place.cy});
    }
}

TEST_CASE("the welcome page and the about box in every language")
{
    struct Row {
        const char *suffix, *caption, *next, *cancel, *group, *count, *size, *about, *line,
            *paragraph, *aboutCaption, *ok, *author, *website;
    };
    const Row rows[] = {
        {"", " %s - Installation", "&Install >", "Cancel", " Preview ", "Cursors:", "Total Size:",
         "&About...", "This program will install the following cursors on your computer.",
         "This will be done without modifying any of your Windows settings nor changing or adding "
         "any Registry entries. Only the cursor files will be copied to the location of your choice.",
         "About", "OK", "Author:", "Web Site:"},
        {"_FR", " %s - Installation", "&Installer >", "Annuler", " Aperçu ", "Curseurs:",
         "Taille Totale:", "&A Propos...",
         "Ce programme va installer les curseurs ci-dessous sur votre ordinateur. ",
         "A l'issue de l'installation aucune modification n'aura été apportée à votre "
         "configuration de Windows (base de registre préservée).",
         "A propos de la bibliothèque de curseurs", "OK", "Auteur:", "Site Web:"},
        {"_GE", " %s - Installation", "&Installieren >", "Abbrechen", " Vorschau ", "Cursors:",
         "Größe:", "&Über...",
         "Dieses Programm installiert die unten aufgeführten Cursors auf Ihrem Computer.",
         "Dies geschieht, ohne die Windows-Einstellungen zu verändern oder Registry-Einträge "
         "hinzuzufügen.",
         "Über", "OK", "Autor:", "Webseite:"},
        {"_DU", " %s - Installatie", "&Installeren >", "Annuleren", " Bekijk ", "Curseurs:",
         "Grootte:", "In&fo...", "Dit programma installeert de curseurs hieronder op uw computer.",
         "Dit wordt gedaan zonder uw Windows instellingen of uw registeringangen te veranderen.",
         "Info", "OK", "Programmeur:", "Web Site:"},
        {"_RU", " %s - Установка", "&Установить >", "Отмена",
         " Предварительный просмотр содержимого библиотеки ", "Значков:", "Размер:",
         "&Об авторе...", "Эта программа установит показанные ниже значки на ваш ПК.",
         "Никаких изменений в настойках и реестре Windows сделано не будет. Произойдет лишь "
         "копирование файла библиотеки в указанную вами папку.",
         "О программе", "OK", "Автор:", "Web-сайт:"},
        {"_CN", " %s - 安装", "安装(&I) >", "取消", "预览", "图标:", "大小:", "关于(&A)...",
         "此程序将在你的计算机里安装以下图标.",
         "此操作不会修改 Windows 的任何设置, 也不会更改或添加任何注册表项. "
         "只有库文件被复制到你选择的位置.",
         "关于", "确定", "作者:", "网站:"},
        {"_SR", " %s - Instalacija", "&Instaliraj >", "Ponisti", " Pregled ", "Cursors:",
         "Velicina:", "&O...", "Ovaj program ce instalirati dole izlistane ikone na Vas racunar.",
         "Ovo nece promeniti Vasa podesenja niti ce menjati niti dodati redzistri unose. Samo ce "
         "datoteka biblioteke biti kopirana na lokaciju koju izaberete.",
         "O", "U redu", "Autor:", "Internet stranica:"},
    };
    std::vector<Template> templates = DialogTemplates();
    auto find = [&](const std::string &name) -> const Template * {
        for (const Template &t : templates)
            if (t.name == name)
                return &t;
        return nullptr;
    };
    for (const Row &row : rows) {
        const std::string suffix = row.suffix;
        CAPTURE(suffix);
        const Template *welcome = find(std::string("MAINDLG") + row.suffix);
        REQUIRE(welcome);
        Dialog d = ParseDialog(welcome->data);
        CHECK(d.caption == row.caption);
        CHECK(d.controls[1] == row.next);
        CHECK(d.controls[2] == row.cancel);
        CHECK(d.controls[10029] == row.about);
        for (const char *text : {row.group, row.count, row.size, row.line, row.paragraph})
            CHECK_MESSAGE(std::count(d.texts.begin(), d.texts.end(), text) == 1, text);
        CHECK(Lower(d.classes[10002]) == "listbox");
        // Owner-drawn, holding strings (what screen readers read), multi-column, no selection,
        // no integral height, notify, horizontal scroll bar, border, tab stop; not sorted.
        const uint32_t listStyle = 0x1 | 0x10 | 0x40 | 0x100 | 0x200 | 0x4000 | 0x00100000 |
                                   0x00800000 | 0x00010000;
        CHECK((d.styles[10002] & listStyle) == listStyle);
        CHECK((d.styles[10002] & 0x2) == 0);
        for (int id : {10004, 10005, 10007})
            CHECK(d.controls.count(id) == 1);
        const bool chinese = std::string(row.suffix) == "_CN";
        // Only the Chinese welcome page has control 10003, and there it holds a file name.
        CHECK(d.controls.count(10003) == (chinese ? 1u : 0u));
        if (chinese)
            CHECK(d.controls[10003] == "我的图标.icl");
        // The French credit line alone is hidden.
        CHECK(((d.styles[10007] & 0x10000000u) == 0) == (std::string(row.suffix) == "_FR"));

        const Template *about = find(std::string("ABOUTBOX") + row.suffix);
        REQUIRE(about);
        Dialog a = ParseDialog(about->data);
        CHECK(a.cx == 290);
        CHECK(a.cy == 148);
        CHECK(a.caption == row.aboutCaption);
        CHECK(a.controls[2] == row.ok);
        for (const char *text : {row.author, row.website})
            CHECK_MESSAGE(std::count(a.texts.begin(), a.texts.end(), text) == 1, text);
        for (int id : {10006, 10013, 10010, 10030, 10031, 10032, 10009})
            CHECK(a.controls.count(id) == 1);
        // The icon is a control whose text is the resource name of the group icon checked in the
        // icon case.
        CHECK(std::count(a.texts.begin(), a.texts.end(), "FERNHOLD") == 1);  // the icon
    }
}

namespace {

// The access key of a control's text: the character after its one "&" (lower-cased the way
// the dialog manager compares them, for the Latin, Cyrillic and German letters used here), or
// 0 without one.
char32_t AccessKey(const std::string &text)
{
    // Only the first '&' counts, and a trailing '&' gives no key; e.g. "In&fo..." gives 'f' and
    // "安装(&I) >" gives 'i'.
    const size_t at = text.find('&');
    if (at == std::string::npos || at + 1 >= text.size())
        return 0;
    char32_t c = static_cast<unsigned char>(text[at + 1]);
    // Lead bytes from 0xE0 start three-byte sequences, and 0xC0 to 0xDF start two-byte ones. The
    // lead keeps 4 or 5 payload bits and each following byte adds 6, e.g. Ü, bytes C3 9C, gives (3
    // << 6) | 0x1C = 0xDC.
    if (c >= 0xC0) {  // one UTF-8 sequence of two or three bytes
        const int length = c >= 0xE0 ? 3 : 2;
        c &= length == 3 ? 0x0F : 0x1F;
        for (int i = 1; i < length; i++)
            c = c << 6 | (static_cast<unsigned char>(text[at + 1 + i]) & 0x3F);
    }
    // Latin-1 capitals 0xC0 to 0xDE and Cyrillic capitals 0x410 to 0x42F lie 0x20 below their
    // lower-case forms, e.g. Ü 0xDC becomes 0xFC and У 0x423 becomes 0x443.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE))
        c += 0x20;
    else if (c >= 0x410 && c <= 0x42F)
        c += 0x20;
    return c;
}

} // namespace

TEST_CASE("access keys: on every listed control of every page in every language, none twice on a page")
{
    struct Keyed {
        const char *page;
        int id;  // 0: the group box just before the folder box
    };
    const Keyed keyed[] = {{"MAINDLG", 1},     {"MAINDLG", 10029},  {"INFORMATION", 1},
                           {"INFORMATION", 3}, {"AGREEMENT", 1},    {"AGREEMENT", 3},
                           {"AGREEMENT", 10012}, {"CHOOSEFOLDER", 1}, {"CHOOSEFOLDER", 3},
                           {"CHOOSEFOLDER", 10015}, {"CHOOSEFOLDER", 0}, {"INSTALLDONE", 2},
                           {"INSTALLDONE", 10020}, {"INSTALLDONE", 10035}, {"INSTALLERROR", 3}};
    std::vector<Template> templates = DialogTemplates();
    // First, across every template including the about boxes, no two items may share a key. Texts
    // without a key give 0 and are skipped.
    for (const Template &t : templates) {
        CAPTURE(t.name);
        Dialog d = ParseDialog(t.data);
        std::set<char32_t> seen;
        for (const Dialog::Item &item : d.items) {
            const char32_t key = AccessKey(item.text);
            if (key)
                CHECK_MESSAGE(seen.insert(key).second, item.text);
        }
    }
    for (const std::string &suffix : Suffixes)
        for (const Keyed &k : keyed) {
            const std::string name = k.page + suffix;
            CAPTURE(name);
            CAPTURE(k.id);
            Dialog d = FindDialog(templates, name);
            std::string text;
            for (size_t i = 0; i < d.items.size(); i++) {
                // A nonzero id takes that item's text. Id 0 instead takes the item just before the
                // folder box 10014, or the last such item if that box repeats.
                if (k.id && d.items[i].id == k.id)
                    text = d.items[i].text;
                // The folder box takes its spoken name and its key from the group before it.
                if (!k.id && i + 1 < d.items.size() && d.items[i + 1].id == 10014)
                    text = d.items[i].text;
            }
            // A control that was not found leaves text empty, so AccessKey returns 0 and the check
            // fails.
            CHECK_MESSAGE(AccessKey(text) != 0, text);
            // Chinese texts carry their key as a Latin letter in brackets after the text.
            if (suffix == "_CN")
                CHECK_MESSAGE(text.find("(&") != std::string::npos, text);
        }
}

TEST_CASE("the stub's header asks for the standard mitigations of a downloaded program")
{
    // Reads the stub's own headers; U32 throws if the file is shorter than the offsets it reads.
    const uint32_t pe = U32(Stub, 0x3c);
    REQUIRE(U32(Stub, pe) == 0x4550);
    const size_t optional = pe + 24;
    // Relocations kept, so that the image can load anywhere.
    CHECK((U16(Stub, pe + 22) & 0x0001) == 0);
    // DllCharacteristics sits 70 bytes into the optional header.
    const uint16_t flags = U16(Stub, optional + 70);
    CHECK_MESSAGE((flags & 0x0040) != 0, "DYNAMIC_BASE");
    CHECK_MESSAGE((flags & 0x0100) != 0, "NX_COMPAT");
    CHECK_MESSAGE((flags & 0x0400) != 0, "NO_SEH");
    CHECK_MESSAGE((flags & 0x8000) != 0, "TERMINAL_SERVER_AWARE");
    // Data directory entries start 96 bytes into the PE32 optional header, 8 bytes each, RVA then
    // size. Entry 5 is base relocations and entry 10 is the load configuration.
    auto directory = [&](int entry) {
        return std::make_pair(U32(Stub, optional + 96 + 8 * size_t(entry)),
                              U32(Stub, optional + 100 + 8 * size_t(entry)));
    };
    CHECK_MESSAGE(directory(5).second > 0, "a relocation directory");
    // The load configuration asks Windows (10 1607 and later) to load the DLLs the stub's
    // imports need from System32 only.
    const auto [config, configSize] = directory(10);
    REQUIRE_MESSAGE(configSize >= 64, "a load configuration directory");
    // The first 64 bytes of the load configuration must lie in one section. Its first word is its
    // own size, which must reach 0x38 so that the 16-bit field at 0x36 lies within the structure.
    const size_t at = PeFileOffset(Stub, config, 64);
    REQUIRE(at != 0);
    CHECK(U32(Stub, at) >= 0x38);
    CHECK(U16(Stub, at + 0x36) == 0x0800);  // DependentLoadFlags: LOAD_LIBRARY_SEARCH_SYSTEM32
}
