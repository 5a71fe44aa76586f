// The PNG reader against libpng 1.6 over the same hostile bytes: where one shows a picture,
// the other shows the same pixels, and neither refuses what the other shows, but for what
// is known to differ on purpose. CRCs are not checked here (libpng is told to ignore them),
// pictures past 4096 pixels a side are passed over (libpng's own limit is 1,000,000), and a
// stream that libpng refuses only in png_read_end (chunks after the data) may go either way:
// the reader needs the stream's end to know its length. Seed with PNG streams (tools/fuzz.sh
// cuts them out of the corpus).
#include "cursors/png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

struct Source {
    const unsigned char *bytes;
    size_t size, at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    Source *source = static_cast<Source *>(png_get_io_ptr(png));
    if (count > source->size - source->at)
        png_error(png, "read past the end");
    std::memcpy(out, source->bytes + source->at, count);
    source->at += count;
}

void Silent(png_structp, png_const_charp) {}
void Refuse(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// libpng's picture as blue, green, red, alpha rows, read through png_read_end when end is set;
// false when libpng refuses it.
bool Theirs(const unsigned char *data, size_t size, bool end, Bytes *pixels)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Refuse, Silent);
    png_infop info = png_create_info_struct(png);
    Source source = {data, size, 0};
    std::vector<Bytes> rows;
    std::vector<png_bytep> pointers;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, ReadFromMemory);
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_user_limits(png, 4096, 4096);
    png_read_info(png, info);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        png_error(png, "interlaced: the reader leaves these out");
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_read_update_info(png, info);
    rows.assign(png_get_image_height(png, info), Bytes(png_get_rowbytes(png, info)));
    for (Bytes &row : rows)
        pointers.push_back(row.data());
    png_read_image(png, pointers.data());
    if (end)
        png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    pixels->clear();
    for (const Bytes &row : rows)
        pixels->insert(pixels->end(), row.begin(), row.end());
    return true;
}

void TakeRow(void *context, unsigned int, unsigned char *pixels)
{
    auto *out = static_cast<std::pair<Bytes *, size_t> *>(context);
    out->first->insert(out->first->end(), pixels, pixels + out->second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const Bytes stream(data, data + size);  // exact size: a read past the end is caught
    PngHeader header;
    int why = ReadPngHeader(stream.data(), static_cast<unsigned>(size), &header);
    if (why == NO_IMAGE_NONE && (header.width > 4096 || header.height > 4096))
        return 0;
    Bytes ours, theirs, theirsToEnd;
    std::pair<Bytes *, size_t> sink = {&ours, 4 * static_cast<size_t>(header.width)};
    if (why == NO_IMAGE_NONE)
        why = ReadPngRows(stream.data(), &header, TakeRow, &sink);
    const bool shown = why == NO_IMAGE_NONE;
    const bool theyShow = Theirs(stream.data(), size, false, &theirs);
    const bool theyShowToEnd = Theirs(stream.data(), size, true, &theirsToEnd);
    if ((shown && !theyShow) || (!shown && theyShowToEnd) || (shown && ours != theirs))
        __builtin_trap();
    return 0;
}
