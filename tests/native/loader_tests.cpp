/*
 * Tests the package loader on blocks built with the package_bytes helpers. Loaded parses an
 * already inflated block with ParsePackageBlock. Streamed inflates a packed block a piece at a
 * time through OpenPackageStream and ParsePackage, and Inflate wraps DecompressPackage. Summary
 * flattens a package into one string, so two loads of one block can be compared. Together the
 * tests cover header and entry-list parsing, lying or truncated lengths, file names per code page,
 * the default folder, streamed reads, and, through FailNthAllocation, each allocation failing in
 * turn.
 */
#include "package/package.h"
#include "failing_alloc.h"
#include "package_bytes.h"

#include <doctest/doctest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

// Parses a decompressed block the way the loader does after inflating it.
struct Loaded {
    bool ok = false;
    InstallPackage package = {};

    explicit Loaded(const Bytes &block, unsigned int codePage = 1252)
    {
        // The copy is never freed here: after a successful load the tests read entry files from it
        // through package.block.
        auto *copy = static_cast<unsigned char *>(std::malloc(block.size() + DECOMPRESSED_SPARE));
        // The memcpy is skipped for an empty block, whose data() may be null; memcpy with a null
        // pointer is undefined even for zero bytes.
        if (!block.empty())
            std::memcpy(copy, block.data(), block.size());
        // Only block.size() is passed as the length; the DECOMPRESSED_SPARE bytes after it are
        // room, not data.
        ok = ParsePackageBlock(copy, static_cast<unsigned int>(block.size()), codePage, &package);
    }
    ~Loaded() { ReleasePackage(&package); }

    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        // The entries form a singly linked list in load order, ended by a null next.
        for (CursorEntry *e = package.entries; e; e = e->next)
            result.push_back(e->name);
        return result;
    }
};

// count is written as given, not as entries.size(). This lets a test declare more entries than
// follow, or a count of zero or below.
Bytes EntryList(int32_t count, const std::vector<std::pair<std::string, Bytes>> &entries)
{
    PackageBytes p;
    p.u32(static_cast<uint32_t>(count));
    for (const auto &[name, file] : entries)
        p.entry(name, file);
    return p.bytes;
}

Bytes Inflate(const Bytes &packed, unsigned int *length)
{
    unsigned char *block =
        DecompressPackage(packed.data(), static_cast<unsigned int>(packed.size()), length);
    // On failure this gives an empty vector, and *length is not read.
    if (!block)
        return {};
    Bytes result(block, block + *length);
    std::free(block);
    return result;
}

// Loads a packed block (U, then the zlib stream) as the installer loads its own: inflated a
// piece at a time, never held whole.
struct Streamed {
    Bytes bytes;  // the copy reads from them again after the load
    bool ok = false;
    InstallPackage package = {};
    PackedMemory packed = {};
    PackageStream stream = {};

    Streamed(Bytes packedBlock, unsigned int pieceLength, unsigned int codePage = 1252)
        : bytes(std::move(packedBlock))
    {
        // The four bytes of U must be there before the stream can start.
        REQUIRE(bytes.size() >= 4);
        // U is little-endian. The top byte is cast to unsigned before its 24-bit shift so that
        // 0x80 or more cannot overflow int; bytes 10 02 00 00 give 0x210, which is 528.
        const unsigned int declared = bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                      static_cast<unsigned int>(bytes[3]) << 24;
        // ReadPackedMemory gets the zlib stream after U and its length, then a zero field and the
        // piece length.
        packed = {bytes.data() + 4, static_cast<unsigned int>(bytes.size() - 4), 0, pieceLength};
        REQUIRE(OpenPackageStream(&stream, declared, ReadPackedMemory, &packed));
        // ok reflects the parse alone; a failed open already stopped the test at REQUIRE.
        ok = ParsePackage(&stream, codePage, &package);
    }
    ~Streamed()
    {
        ClosePackageStream(&stream);
        ReleasePackage(&package);
    }
    // A copy would make two destructors close one stream and release one package.
    Streamed(const Streamed &) = delete;

    // The file of an entry as the copy reads it: from wherever the stream stands.
    Bytes file(const CursorEntry *entry)
    {
        Bytes bytes(entry->fileSize);
        // The seek comes first because the stream may stand anywhere after the load or an earlier
        // read. A failed seek or read gives an empty vector, which then fails the comparison.
        if (!SeekPackageStream(&stream, entry->fileOffset) ||
            !ReadPackageBytes(&stream, bytes.data(), entry->fileSize))
            return {};
        return bytes;
    }
};

// Everything a loaded package shows and installs, to compare two loads of one block.
std::string Summary(bool ok, const InstallPackage &package)
{
    // Every failed load gives the same string, so a partly filled package never makes two failures
    // differ.
    if (!ok)
        return "fails";
    std::string out = std::string(package.title) + "|" + package.informationText + "|" +
                      package.agreementText + "|" + std::to_string(package.totalSize);
    for (const CursorEntry *entry = package.entries; entry; entry = entry->next) {
        // Each entry adds name:offset+size, then "a" for animated or "s" for static.
        out += "|" + std::string(entry->name) + ":" + std::to_string(entry->fileOffset) + "+" +
               std::to_string(entry->fileSize) + (entry->animated ? "a" : "s");
        // Each preview image adds its width and its raw bytes, so a change in a picked image's
        // data shows up too.
        for (const PreviewImage *image = entry->images; image; image = image->next)
            out += ":" + std::to_string(image->width) + "=" +
                   std::string(reinterpret_cast<const char *>(image->block), image->blockLength);
    }
    return out;
}

}  // namespace

TEST_CASE("a well-formed package loads its texts, total size and entries in order")
{
    Bytes cur = TinyCursorFile();
    Loaded loaded(DecompressedBlock(HeaderBlock("Ferns", "Info", "Licence"), 123456,
                                    EntryList(3, {{"one", cur}, {"two", TinyAnimatedFile()}, {"three", cur}})));
    REQUIRE(loaded.ok);
    const InstallPackage &p = loaded.package;
    CHECK(std::string(p.title) == "Ferns");
    CHECK(std::string(p.subtitle) == "Subtitle");
    CHECK(std::string(p.author) == "Author");
    CHECK(std::string(p.website) == "https://example.org");
    CHECK(std::string(p.aboutText) == "About");
    CHECK(std::string(p.informationText) == "Info");
    CHECK(std::string(p.agreementText) == "Licence");
    CHECK(p.totalSize == 123456u);
    CHECK(p.entryCount == 3);
    CHECK(loaded.names() == std::vector<std::string>{"one", "two", "three"});
    CHECK(p.entries->animated == 0);
    CHECK(p.entries->next->animated == 1);
    CHECK(p.entries->fileSize == cur.size());
    // A block load leaves fileBytes null; the file is read from p.block at fileOffset, as the
    // memcmp below does.
    CHECK(p.entries->fileBytes == nullptr);
    CHECK(std::memcmp(p.block + p.entries->fileOffset, cur.data(), cur.size()) == 0);
}

TEST_CASE("an empty title becomes the default title")
{
    Loaded loaded(DecompressedBlock(HeaderBlock(""), 0, EntryList(0, {})));
    REQUIRE(loaded.ok);
    CHECK(std::string(loaded.package.title) == DEFAULT_PACKAGE_TITLE);
}

TEST_CASE("the entry list is found by the header size alone")
{
    Bytes header = HeaderBlock("T");
    header.insert(header.end(), 17, 0xEE);  // bytes after the last text are skipped
    // The header size field counts the 17 extra bytes, so the list after them is still found.
    Loaded loaded(DecompressedBlock(header, 0, EntryList(1, {{"a", TinyCursorFile()}})));
    REQUIRE(loaded.ok);
    CHECK(loaded.names() == std::vector<std::string>{"a"});
}

TEST_CASE("RIFF decides the animated flag, in exact letter case")
{
    // A static cursor ignores its first four bytes, so "riff" there still decodes as one.
    Bytes lower = TinyCursorFile();
    std::memcpy(lower.data(), "riff", 4);
    Loaded loaded(DecompressedBlock(HeaderBlock("T"), 0,
                                    EntryList(2, {{"upper", TinyAnimatedFile()}, {"lower", lower}})));
    REQUIRE(loaded.package.entryCount == 2);
    CHECK(loaded.package.entries->animated == 1);
    CHECK(loaded.package.entries->next->animated == 0);
}

TEST_CASE("entry names: empty, 263 characters without NUL, stored NUL")
{
    std::string longest(ENTRY_NAME_MAX, 'n');
    PackageBytes list;
    // u32(3) declares three entries. The third is written by hand so that its name field can hold
    // 6 bytes with NULs inside.
    list.u32(3).entry("", TinyCursorFile()).entry(longest, TinyCursorFile());
    // The name stops at its first NUL, giving "ab". The third entry still loads, so all 6 name
    // bytes were stepped over to reach the file size.
    list.u32(6).raw(std::string("ab\0cd\0", 6)).u32(static_cast<uint32_t>(TinyCursorFile().size())).raw(TinyCursorFile());
    Loaded loaded(DecompressedBlock(HeaderBlock("T"), 0, list.bytes));
    REQUIRE(loaded.ok);
    CHECK(loaded.names() == std::vector<std::string>{"", longest, "ab"});
}

TEST_CASE("entry counts of zero or below give an empty list")
{
    // The count is read as signed: 0, -1 and INT32_MIN all give no entries, even with an entry
    // following.
    for (int32_t count : {0, -1, INT32_MIN}) {
        CAPTURE(count);
        Loaded loaded(DecompressedBlock(HeaderBlock("T"), 0, EntryList(count, {{"a", TinyCursorFile()}})));
        REQUIRE(loaded.ok);
        CHECK(loaded.package.entries == nullptr);
        CHECK(loaded.package.entryCount == 0);
    }
}

TEST_CASE("malformed entries end the list early, keeping what came before")
{
    Bytes cur = TinyCursorFile();
    struct Case {
        const char *what;
        Bytes tail;
        std::vector<std::string> kept;
    };
    PackageBytes nameTooLong, namePastEnd, filePastEnd, truncatedSize, shortFile;
    nameTooLong.entry(std::string(ENTRY_NAME_MAX + 1, 'x'), cur).entry("after", cur);
    // A name length of 1000 with only 3 bytes after it.
    namePastEnd.u32(1000).raw("abc");
    // A file size one byte larger than the file that follows.
    filePastEnd.u32(1).raw("b").u32(static_cast<uint32_t>(cur.size() + 1)).raw(cur);
    // Only 2 of the file size's 4 bytes follow the name.
    truncatedSize.u32(1).raw("b").raw("\x01\x02");
    // Under four bytes there is nothing to decode: that entry alone is left out.
    shortFile.entry("tiny", Bytes{'R', 'I', 'F'}).entry("after", cur);
    const Case cases[] = {
        {"K > 263", nameTooLong.bytes, {"first"}},
        {"name past the end", namePastEnd.bytes, {"first"}},
        {"file past the end", filePastEnd.bytes, {"first"}},
        {"file size cut off", truncatedSize.bytes, {"first"}},
        {"S < 4", shortFile.bytes, {"first", "after"}},
    };
    for (const Case &c : cases) {
        CAPTURE(c.what);
        PackageBytes list;
        // Each list declares 3 entries: "first", then the tail. A too-long name ends the list at
        // once, so "after" is never read. A short file drops only "tiny", and "after" is the third
        // entry.
        list.u32(3).entry("first", cur).raw(c.tail);
        Loaded loaded(DecompressedBlock(HeaderBlock("T"), 0, list.bytes));
        REQUIRE(loaded.ok);
        CHECK(loaded.names() == c.kept);
        // entryCount counts the entries kept, not the 3 declared.
        CHECK(loaded.package.entryCount == static_cast<int>(c.kept.size()));
    }
}

TEST_CASE("header fields that run past the block fail the load")
{
    Bytes good = DecompressedBlock(HeaderBlock("Title", "Info", "Licence"), 0, EntryList(0, {}));
    // Every cut inside the fixed part and the seven texts must fail cleanly.
    size_t headerEnd = 8 + HeaderBlock("Title", "Info", "Licence").size();
    // Each prefix of the good block, from 0 bytes up to one byte short of the header's end.
    for (size_t cut = 0; cut < headerEnd; cut++) {
        CAPTURE(cut);
        Loaded loaded(Bytes(good.begin(), good.begin() + static_cast<long>(cut)));
        CHECK_FALSE(loaded.ok);
        // A failed header leaves title and block null, with nothing half set.
        CHECK(loaded.package.title == nullptr);
        CHECK(loaded.package.block == nullptr);
    }
    // A text length far past the end.
    PackageBytes lying;
    // N = 100 and a total of 0, then a title length of 0xFFFFFFF0 with one byte after it.
    lying.u32(100).u32(0).u32(0xFFFFFFF0u).raw("x");
    CHECK_FALSE(Loaded(lying.bytes).ok);
}

TEST_CASE("a text stored with L = 0 is the empty text; a header size past the end leaves no entries")
{
    PackageBytes header;
    // A title length of 0, then 12 zero bytes and six one-letter texts; the empty title is
    // replaced by the default one.
    header.u32(0).raw(std::string(12, '\0'));
    for (int i = 0; i < 6; i++)
        header.text("x");
    Loaded zeroTitle(DecompressedBlock(header.bytes, 0, EntryList(0, {})));
    REQUIRE(zeroTitle.ok);
    CHECK(std::string(zeroTitle.package.title) == DEFAULT_PACKAGE_TITLE);

    Bytes block = DecompressedBlock(HeaderBlock("T"), 0, EntryList(1, {{"a", TinyCursorFile()}}));
    // N becomes 0x7FFFFFFF, little-endian, with 0x7F in the high byte. The entry list would start
    // far past the block, yet the load succeeds with no entries.
    block[0] = 0xFF;
    block[1] = 0xFF;
    block[2] = 0xFF;
    block[3] = 0x7F;
    Loaded farHeader(block);
    REQUIRE(farHeader.ok);
    CHECK(farHeader.package.entryCount == 0);
}

TEST_CASE("entry names from a hostile package are made safe file names")
{
    Bytes cur = TinyCursorFile();
    Loaded loaded(DecompressedBlock(HeaderBlock("T"), 0,
                                    EntryList(8, {{"..\\..\\evil", cur},
                                                  {"C:/Windows/x", cur},
                                                  {"..", cur},
                                                  {"con", cur},
                                                  {"LPT1.txt", cur},
                                                  {"tab\there", cur},
                                                  {"COM\xb2", cur},
                                                  {"Loading...", cur}})));
    // Separators and control characters become '_', and device names get a leading '_'. ".." and
    // trailing dots stay, as each name later gets an extension.
    CHECK(loaded.names() == std::vector<std::string>{".._.._evil", "C__Windows_x", "..", "_con",
                                                     "_LPT1.txt", "tab_here", "_COM\xb2",
                                                     "Loading..."});
}

TEST_CASE("entry names are read by the code page the installer runs in")
{
    Bytes cur = TinyCursorFile();
    // カーソル and ポインタ in code page 932: second bytes 0x5C and 0x7C.
    Bytes list = EntryList(2, {{"\x83\x4a\x81\x5b\x83\x5c\x83\x8b", cur},
                               {"\x83\x7c\x83\x43\x83\x93\x83\x5e", cur}});
    Loaded japanese(DecompressedBlock(HeaderBlock("T"), 0, list), 932);
    CHECK(japanese.names() == std::vector<std::string>{"\x83\x4a\x81\x5b\x83\x5c\x83\x8b",
                                                       "\x83\x7c\x83\x43\x83\x93\x83\x5e"});
    // In 1252 the bytes 0x5C and 0x7C are single characters, '\' and '|', so they become '_'. In
    // 932 they are trail bytes of a double-byte character and stay.
    Loaded western(DecompressedBlock(HeaderBlock("T"), 0, list), 1252);
    CHECK(western.names() == std::vector<std::string>{"\x83\x4a\x81\x5b\x83_\x83\x8b",
                                                      "\x83_\x83\x43\x83\x93\x83\x5e"});
}

TEST_CASE("decompressing the packed block")
{
    Bytes data = DecompressedBlock(HeaderBlock("T"), 0, EntryList(0, {}));
    unsigned int length = 0;

    SUBCASE("exact size")
    {
        // U equal to the inflated size.
        CHECK(Inflate(PackedBlock(data, static_cast<uint32_t>(data.size())), &length) == data);
    }
    SUBCASE("a stream shorter than U is accepted; bytes after the stream are ignored")
    {
        // U is 50 bytes above the data; *length reports the real inflated size, not U.
        Bytes packed = PackedBlock(data, static_cast<uint32_t>(data.size() + 50));
        packed.insert(packed.end(), {1, 2, 3, 4});
        CHECK(Inflate(packed, &length) == data);
        CHECK(length == data.size());
    }
    SUBCASE("a stream longer than U fails")
    {
        // U is one byte short of what the stream inflates to.
        CHECK(Inflate(PackedBlock(data, static_cast<uint32_t>(data.size() - 1)), &length).empty());
    }
    SUBCASE("one damaged byte fails (Adler-32)")
    {
        Bytes packed = PackedBlock(data, static_cast<uint32_t>(data.size()));
        // The second-to-last byte lies in the Adler-32 at the end of the zlib stream.
        packed[packed.size() - 2] ^= 0x01;
        CHECK(Inflate(packed, &length).empty());
    }
    SUBCASE("a truncated stream fails")
    {
        Bytes packed = PackedBlock(data, static_cast<uint32_t>(data.size()));
        // Drops the last 3 bytes, which are part of the check value.
        packed.resize(packed.size() - 3);
        CHECK(Inflate(packed, &length).empty());
    }
    SUBCASE("P below 4 and a U that would wrap around fail")
    {
        // Three bytes cannot even hold U.
        const unsigned char three[3] = {1, 2, 3};
        CHECK(DecompressPackage(three, 3, &length) == nullptr);
        CHECK(Inflate(PackedBlock(data, 0xFFFFFFFFu), &length).empty());
        // A U 9 below the largest 32-bit value is refused as well.
        CHECK(Inflate(PackedBlock(data, 0xFFFFFFF6u), &length).empty());
    }
}

TEST_CASE("the default destination folder")
{
    char out[DESTINATION_FOLDER_SIZE];
    struct Case {
        const char *personal, *folder, *title, *expected;
    };
    // An empty personal folder becomes C:\My Documents, and a "D:\" root gets no second backslash.
    // The title is fixed as a folder name is, and ".." falls back to the default title.
    const Case cases[] = {
        {"", "My Cursors", DEFAULT_PACKAGE_TITLE,
         "C:\\My Documents\\My Cursors\\Cursor Library Installation"},
        {"D:\\", "My Cursors", "Ferns", "D:\\My Cursors\\Ferns"},
        {"C:\\Users\\u\\Documents", "Mes Curseurs", "A/B\\C:D", "C:\\Users\\u\\Documents\\Mes Curseurs\\A_B_C_D"},
        {"C:\\Docs", "My Cursors", "..", "C:\\Docs\\My Cursors\\Cursor Library Installation"},
        {"C:\\Docs", "My Cursors", "Ferns. ", "C:\\Docs\\My Cursors\\Ferns"},
        {"C:\\Docs", "My Cursors", "nul", "C:\\Docs\\My Cursors\\_nul"},
        {"C:\\Docs", "My Cursors", "100% *cool*?", "C:\\Docs\\My Cursors\\100% _cool__"},
    };
    for (const Case &c : cases) {
        CAPTURE(c.title);
        ComposeDefaultFolder(c.personal, c.folder, c.title, 1252, 10, out);
        CHECK(std::string(out) == c.expected);
    }
}

TEST_CASE("a double-byte title names the default folder whole, and is cut by whole characters")
{
    char out[DESTINATION_FOLDER_SIZE];
    const std::string soru = "\x83\x5c";  // ソ in code page 932
    ComposeDefaultFolder("C:\\Docs", "My Cursors", ("\x83\x4a\x81\x5b" + soru + "\x83\x8b").c_str(),
                         932, 10, out);
    CHECK(std::string(out) == "C:\\Docs\\My Cursors\\\x83\x4a\x81\x5b\x83\x5c\x83\x8b");

    // "C:\Docs\My Cursors\" is 19 bytes: an odd room for the title ends before a character.
    std::string title;
    for (int i = 0; i < 150; i++)
        title += soru;
    // 259 minus room leaves 249, 248, 247 and 246 bytes, which is 230, 229, 228 and 227 after the
    // 19-byte prefix. Only the even amounts hold whole 2-byte characters; for 229, 114 characters
    // give 228 bytes and a total of 258.
    for (unsigned int room : {10u, 11u, 12u, 13u}) {
        CAPTURE(room);
        ComposeDefaultFolder("C:\\Docs", "My Cursors", title.c_str(), 932, room, out);
        std::string result(out);
        CHECK(result.size() + room <= 259);
        CHECK(result.size() + room >= 258);
        CHECK((result.size() - 19) % 2 == 0);
        CHECK(result.substr(19) == title.substr(0, result.size() - 19));
    }
}

TEST_CASE("a default path too long for its buffer is cut inside the title, never past the buffer")
{
    char out[DESTINATION_FOLDER_SIZE + 8];
    // The buffer has 8 spare bytes filled with 'Z', so a write past DESTINATION_FOLDER_SIZE would
    // show at out[DESTINATION_FOLDER_SIZE].
    std::memset(out, 'Z', sizeof out);
    std::string title(400, 't');
    title[240] = ' ';
    ComposeDefaultFolder("C:\\Docs", "My Cursors", title.c_str(), 1252, 0, out);
    std::string result(out);
    CHECK(result.size() <= DESTINATION_FOLDER_SIZE - 1);
    CHECK(result.rfind("C:\\Docs\\My Cursors\\ttt", 0) == 0);
    CHECK(out[DESTINATION_FOLDER_SIZE] == 'Z');

    // A personal folder that leaves no room for the title gives no default at all.
    std::string personal = "C:\\" + std::string(250, 'p');
    // "C:\" and 250 letters come to 253 bytes before "\My Cursors" is even added.
    ComposeDefaultFolder(personal.c_str(), "My Cursors", "Ferns", 1252, 0, out);
    CHECK(std::string(out).empty());
}

TEST_CASE("the default folder leaves room for the longest file name")
{
    // A 300-character title: folder, backslash, name and extension stay within 259.
    char out[DESTINATION_FOLDER_SIZE];
    std::string title(300, 'L');
    Bytes cur = TinyCursorFile();
    Loaded loaded(DecompressedBlock(HeaderBlock("T"), 0,
                                    EntryList(2, {{"Arrow", cur}, {std::string(40, 'n'), cur}})));
    REQUIRE(loaded.package.entryCount == 2);
    const unsigned int room = EntryFileRoom(&loaded.package);
    // One backslash, the 40-byte longest name, and a 4-byte extension such as ".cur".
    CHECK(room == 1 + 40 + 4);
    ComposeDefaultFolder("C:\\Docs", "My Cursors", title.c_str(), 1252, room, out);
    // 259 - 45 = 214 bytes: the 19-byte prefix and 195 letters of the title.
    CHECK(std::strlen(out) == 259 - room);
    CHECK(std::string(out).rfind("C:\\Docs\\My Cursors\\LLL", 0) == 0);
}

TEST_CASE("read a piece at a time, a package loads exactly as from its block")
{
    Bytes cur = TinyCursorFile();
    PackageBytes tail;
    // Count 4: "first", a 2-byte "tiny" that is skipped, "second", then an entry whose file runs
    // one byte past the end and ends the list.
    tail.u32(4).entry("first", cur).entry("tiny", Bytes{'R', 'I'}).entry("second", TinyAnimatedFile())
        .u32(1).raw("b").u32(static_cast<uint32_t>(cur.size() + 1)).raw(cur);  // past the end
    // N = 4 puts the entry list inside the title, which holds one: the stream goes back to it.
    PackageBytes inside;
    inside.text(std::string(reinterpret_cast<const char *>(EntryList(1, {{"inside", cur}}).data()),
                            EntryList(1, {{"inside", cur}}).size()));
    inside.raw(std::string(12, '\0'));
    for (int i = 0; i < 6; i++)
        inside.text("x");
    // Parsed as a whole block, this one finds only the title's inner list.
    Bytes backwards = DecompressedBlock(inside.bytes, 7, EntryList(1, {{"after", cur}}));
    // The list starts 8 + N bytes in, and 8 + 4 = 12 is the first byte of the title text, just
    // past its 4-byte length.
    backwards[0] = 4;
    const Bytes blocks[] = {
        DecompressedBlock(HeaderBlock("Ferns", "Info", "Licence"), 99,
                          EntryList(3, {{"one", cur}, {"two", TinyAnimatedFile()}, {"three", cur}})),
        DecompressedBlock(HeaderBlock("T"), 0, tail.bytes),
        backwards,
        DecompressedBlock(HeaderBlock("T"), 0, EntryList(0, {})),
    };
    for (const Bytes &block : blocks) {
        Loaded whole(block);
        REQUIRE(whole.ok);
        // Pieces of 1 and 3 bytes, and a piece length of 0.
        for (unsigned int piece : {1u, 3u, 0u}) {
            CAPTURE(piece);
            Streamed streamed(PackedBlock(block, static_cast<uint32_t>(block.size())), piece);
            CHECK(Summary(streamed.ok, streamed.package) == Summary(whole.ok, whole.package));
            // A streamed load keeps no whole inflated block.
            CHECK(streamed.package.block == nullptr);
            // Read back in reverse, each read going back to the stream's start.
            for (int index = streamed.package.entryCount - 1; index >= 0; index--) {
                const CursorEntry *entry = streamed.package.entries;
                for (int n = 0; n < index; n++)
                    entry = entry->next;
                // Each file is compared with the same bytes of the inflated block, even after
                // seeking backwards.
                CHECK(streamed.file(entry) ==
                      Bytes(block.begin() + entry->fileOffset,
                            block.begin() + entry->fileOffset + entry->fileSize));
            }
        }
    }
    Loaded inner(backwards);
    CHECK(inner.names() == std::vector<std::string>{"inside"});
}

TEST_CASE("a stream broken after its entries fails the load; bytes after a whole stream do not")
{
    Bytes cur = TinyCursorFile();
    Bytes block = DecompressedBlock(HeaderBlock("T"), 0, EntryList(2, {{"a", cur}, {"b", cur}}));
    const uint32_t size = static_cast<uint32_t>(block.size());
    Bytes damaged = PackedBlock(block, size), cut = PackedBlock(block, size),
          trailing = PackedBlock(block, size + 40);
    damaged.back() ^= 0x01;  // the stream's check value
    // Drops the last 2 bytes of the stream.
    cut.resize(cut.size() - 2);
    trailing.insert(trailing.end(), {1, 2, 3});
    struct Case {
        const char *what;
        Bytes packed;
        bool loads;
    };
    const Case cases[] = {
        {"check value wrong", damaged, false},
        {"stream cut short", cut, false},
        {"stream longer than U", PackedBlock(block, size - 1), false},
        {"U far below the entries", PackedBlock(block, 20), false},
        {"U above the block, bytes after the stream", trailing, true},
    };
    for (const Case &c : cases) {
        CAPTURE(c.what);
        for (unsigned int piece : {1u, 0u}) {
            Streamed streamed(c.packed, piece);
            CHECK(streamed.ok == c.loads);
            // A failed load keeps no entries, never a partial list.
            CHECK((streamed.package.entries != nullptr) == c.loads);
        }
    }
}

namespace {

void PutBig32(Bytes &out, uint32_t value)
{
    // PNG stores its lengths, sizes and CRCs big-endian, most significant byte first.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// A grey PNG stream of size x size pixels.
Bytes GreyPng(uint32_t size)
{
    // The fixed 8-byte PNG signature.
    Bytes out = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    auto chunk = [&out](const char *type, const Bytes &data) {
        PutBig32(out, static_cast<uint32_t>(data.size()));
        const size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        // The CRC-32 covers the type and data but not the length, as PNG requires.
        PutBig32(out, static_cast<uint32_t>(crc32(0, out.data() + start,
                                                  static_cast<uInt>(out.size() - start))));
    };
    Bytes header;
    PutBig32(header, size);
    PutBig32(header, size);
    // Bit depth 8 and colour type 0 (grey), then compression, filter and interlace methods 0.
    header.insert(header.end(), {8, 0, 0, 0, 0});
    chunk("IHDR", header);
    Bytes rows;
    for (uint32_t y = 0; y < size; y++) {
        // Each row begins with filter type 0 (none). Row y has grey value y * 9, kept to its low
        // byte.
        rows.push_back(0);
        rows.insert(rows.end(), size, static_cast<unsigned char>(y * 9));
    }
    uLongf length = compressBound(static_cast<uLong>(rows.size()));
    Bytes data(length);
    // The rows go through zlib's compress2 at level 9 and form the zlib stream that IDAT holds.
    compress2(data.data(), &length, rows.data(), static_cast<uLong>(rows.size()), 9);
    data.resize(length);
    chunk("IDAT", data);
    chunk("IEND", {});
    return out;
}

// A cursor file of PNG images, in directory order.
Bytes PngCursorFile(const std::vector<Bytes> &images)
{
    PackageBytes p;
    // Reserved 0, type 2, then a one-byte image count, so at most 255 images fit.
    p.bytes = {0, 0, 2, 0, static_cast<unsigned char>(images.size()), 0};
    // The image data follows the 6-byte header and 16 directory bytes per image: with two images
    // it starts at 6 + 32 = 38.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (const Bytes &image : images) {
        // The first 8 bytes of each directory entry are zero; only size and offset are set.
        p.bytes.insert(p.bytes.end(), {0, 0, 0, 0, 0, 0, 0, 0});
        p.u32(static_cast<uint32_t>(image.size())).u32(offset);
        offset += static_cast<uint32_t>(image.size());
    }
    for (const Bytes &image : images)
        p.raw(image);
    return p.bytes;
}

// One load of a packed block, from its pieces or from the inflated block, with the nth
// allocation failing: what the load gives, or "fails", and how many allocations it made.
std::string LoadFailingAt(const Bytes &packed, const Bytes &block, bool streamed, long n,
                          long *allocations = nullptr)
{
    InstallPackage package = {};
    bool ok = false;
    if (streamed) {
        // Pieces of 7 bytes, taken from the stream after U.
        PackedMemory pieces = {packed.data() + 4, static_cast<unsigned int>(packed.size() - 4), 0,
                               7};
        PackageStream stream;
        // The counter starts after the inputs are built, so it covers only the open and the parse.
        FailNthAllocation(n);
        if (OpenPackageStream(&stream, static_cast<unsigned int>(block.size()), ReadPackedMemory,
                              &pieces)) {
            ok = ParsePackage(&stream, 1252, &package);
            ClosePackageStream(&stream);
        }
    } else {
        // The copy is allocated before FailNthAllocation resets the counter, so it is never
        // counted and never the one that fails.
        auto *copy = static_cast<unsigned char *>(std::malloc(block.size()));
        std::memcpy(copy, block.data(), block.size());
        FailNthAllocation(n);
        ok = ParsePackageBlock(copy, static_cast<unsigned int>(block.size()), 1252, &package);
    }
    // The count is read before the reset below clears it.
    if (allocations)
        *allocations = AllocationsCounted();
    // Failures are switched off before Summary and ReleasePackage, so their own allocations always
    // succeed.
    FailNthAllocation(0);
    const std::string summary = Summary(ok, package);
    ReleasePackage(&package);
    return summary;
}

}  // namespace

TEST_CASE("memory that runs out at any allocation fails the load: never a shorter list")
{
    // Every kind of cursor the loader keeps: a bitmap cursor, an animated one, and PNG
    // cursors whose picked image's data is checked, one of them after a damaged image.
    Bytes damaged = GreyPng(48);
    damaged[damaged.size() - 20] ^= 0xFF;  // inside its data
    const Bytes block = DecompressedBlock(
        HeaderBlock("Ferns", "Info", "Licence"), 0,
        EntryList(4, {{"still", TinyCursorFile()},
                      {"moving", TinyAnimatedFile()},
                      {"modern", PngCursorFile({GreyPng(16), GreyPng(32)})},
                      {"mended", PngCursorFile({GreyPng(16), damaged})}}));
    const Bytes packed = PackedBlock(block, static_cast<uint32_t>(block.size()));
    for (bool streamed : {false, true}) {
        CAPTURE(streamed);
        long allocations = 0;
        // n = 0 fails nothing; it gives the full summary and the number of allocations a whole
        // load makes.
        const std::string whole = LoadFailingAt(packed, block, streamed, 0, &allocations);
        REQUIRE(whole.find("|mended:") != std::string::npos);
        REQUIRE(allocations > 20);
        // Each n fails a different allocation of the same load, so every failure point is reached
        // once.
        for (long n = 1; n <= allocations; n++) {
            CAPTURE(n);
            const std::string loaded = LoadFailingAt(packed, block, streamed, n);
            CHECK((loaded == whole || loaded == "fails"));
        }
    }
}
