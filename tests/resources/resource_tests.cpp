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

std::map<ResourceKey, Bytes> Resources;

const Bytes *Find(const std::string &type, const std::string &name)
{
    for (const auto &[key, data] : Resources)
        if (key.type == type && key.name == name)
            return &data;
    return nullptr;
}

uint16_t U16(const Bytes &b, size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }
uint32_t U32(const Bytes &b, size_t at) { return U16(b, at) | uint32_t(U16(b, at + 2)) << 16; }

// The string of an id from the string table's blocks of 16.
std::string LoadString(unsigned id)
{
    const Bytes *block = Find("#6", "#" + std::to_string(id / 16 + 1));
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

struct Template {
    std::string name;
    uint32_t language;
    Bytes data;
};

std::vector<Template> DialogTemplates()
{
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
        at = (at + t.name.size() + 4) & ~size_t(3);
        t.language = U32(plain, at);
        uint32_t length = U32(plain, at + 4);
        t.data.assign(plain.begin() + long(at + 8), plain.begin() + long(at + 8 + length));
        at = (at + 8 + length + 3) & ~size_t(3);
        result.push_back(t);
    }
    return result;
}

struct Dialog {
    uint32_t style = 0;
    uint16_t cx = 0, cy = 0, pointSize = 0;
    std::string caption, font;
    std::map<int, std::string> controls;  // id -> text
    std::map<int, std::string> classes;   // id -> class name or "#ordinal"
    std::vector<std::string> texts;       // every control's text, in template order
};

// A string or ordinal field of a template; advances at.
std::string SzOrOrd(const Bytes &b, size_t &at)
{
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
    if (d.style & DS_SETFONT_BIT) {
        d.pointSize = U16(b, at);
        at += extended ? 6 : 2;
        d.font = SzOrOrd(b, at);
    }
    for (uint16_t i = 0; i < count; i++) {
        at = (at + 3) & ~size_t(3);
        int id;
        if (extended) {
            id = int32_t(U32(b, at + 20));
            at += 24;
        } else {
            id = int16_t(U16(b, at + 16));
            at += 18;
        }
        std::string className = SzOrOrd(b, at);
        std::string text = SzOrOrd(b, at);
        at += 2 + U16(b, at);  // creation data
        d.texts.push_back(text);
        if (id != -1) {
            d.controls[id] = text;
            d.classes[id] = className;
        }
    }
    return d;
}

std::string Lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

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
    REQUIRE(U16(*group, 4) == 5);
    std::set<std::pair<int, int>> images;  // (size, bits)
    for (int i = 0; i < 5; i++) {
        size_t at = 6 + 14 * i;
        int size = group->at(at) ? group->at(at) : 256;
        images.insert({size, U16(*group, at + 6)});
    }
    CHECK(images == std::set<std::pair<int, int>>{{16, 8}, {32, 8}, {16, 32}, {32, 32}, {48, 32}});

    const Bytes *banner = Find("#2", "#102");
    REQUIRE(banner);
    CHECK(U32(*banner, 4) == 48);
    CHECK(U32(*banner, 8) == 48);
    CHECK(U16(*banner, 14) == 24);

    const Bytes *version = Find("#16", "#1");
    REQUIRE(version);
    auto has = [&](const Bytes &data, const std::string &ascii, bool wide) {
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
    if (argc < 2) {
        fprintf(stderr, "usage: resource_tests STUB.exe [doctest options]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Resources = ReadPeResources(file);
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
        for (const char *text : {row.explanation, row.group, row.file, row.folder})
            CHECK_MESSAGE(std::count(d.texts.begin(), d.texts.end(), text) == 1, text);
        CHECK(Lower(d.classes[10016]) == "msctls_progress32");  // class names ignore case
        CHECK(d.controls.count(10017) == 1);
        CHECK(d.controls.count(10018) == 1);
        CHECK(d.controls.size() == 7);  // 2, 10008, 10009, 10013, 10016, 10017, 10018
    }
}
