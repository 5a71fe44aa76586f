// The animated cursor decoder: a RIFF "ACON" file becomes one preview image per step.
//
// Frames are not copied: each is the span of its "icon" chunk's data inside the file bytes,
// which outlive the call, so an image offset past the end of its frame is refused just as
// it would be in a copy. Every chunk is cut to what its file or list really holds.
#include "cursors/animation.h"
#include "cursors/decoders.h"
#include "package/package.h"

#include <stdlib.h>

#define TAG(a, b, c, d) \
    ((unsigned int)(a) | (unsigned int)(b) << 8 | (unsigned int)(c) << 16 | (unsigned int)(d) << 24)

struct Chunk {
    unsigned int id;
    unsigned int size;   // as declared
    ByteSpan data;       // the declared data, cut to the end of the enclosing span
};

// Reads a chunk header and moves past the data and its pad byte, or to the end of span when
// the chunk claims more. False when no whole header is left.
static bool NextChunk(const ByteSpan *span, ReadOffset *offset, Chunk *chunk)
{
    if (BytesLeft(span, *offset) < 8 || !ReadUint32(span, offset, &chunk->id) ||
        !ReadUint32(span, offset, &chunk->size))
        return false;
    unsigned int left = BytesLeft(span, *offset);
    unsigned int size = chunk->size;
    chunk->data.length = size < left ? size : left;
    chunk->data.bytes = TakeBytes(span, offset, size < left ? size + (size & 1) : left);
    return chunk->data.bytes != 0;
}

// A step's frame is settled when a frame with the step's sequence value is read while the
// step holds that value. Frames arrive in index order, so that is known without a search:
// a value set before its frame was read (live) resolves once the frame is read, and one set
// after it never does.
struct Step {
    unsigned int value;
    unsigned int frame;  // 1 + the index of the frame it resolved to; 0 for none
    unsigned int rate;   // jiffies from the "rate" chunk; 0 for none
    bool live;
};

struct Animation {
    Step *steps;         // null until the first "anih"
    unsigned int stepCount;
    unsigned int displayRate;
    ByteSpan *frames;
    unsigned int frameRoom;
    unsigned int framesRead;
    int failure;         // why the walk stopped: not an animation, or no memory for its tables
};

static void Settle(Step *step, unsigned int framesRead)
{
    if (step->live && step->value < framesRead)
        step->frame = step->value + 1;
}

static void SetStepValue(Animation *animation, Step *step, unsigned int value)
{
    Settle(step, animation->framesRead);
    step->value = value;
    step->live = value >= animation->framesRead;
}

// Only the first "anih" counts; a later one would change tables already being filled.
// Its fields past the 36 bytes are ignored, and a shorter one leaves the rest zero.
static bool ReadAnimationHeader(Animation *animation, const ByteSpan *data, unsigned int fileSize)
{
    if (animation->steps)
        return true;
    unsigned char header[36] = {0};
    const ByteSpan fields = {header, sizeof header};
    ReadOffset offset = 0;
    ReadBytes(data, &offset, header, data->length < 36 ? data->length : 36);
    unsigned int frameCount = 0, stepCount = 0, flags = 0;
    offset = 4;
    ReadUint32(&fields, &offset, &frameCount);
    ReadUint32(&fields, &offset, &stepCount);
    offset = 28;
    ReadUint32(&fields, &offset, &animation->displayRate);
    ReadUint32(&fields, &offset, &flags);
    // No step count means no image: stopping here saves the tables.
    if (!(flags & 1) || frameCount == 0 || stepCount == 0)
        return false;
    // Each frame needs an 8-byte chunk header in the file and each sequence value 4 bytes,
    // so larger tables could never be filled: a step past fileSize / 4 resolves to nothing.
    if (frameCount > fileSize / 8)
        frameCount = fileSize / 8;
    if (stepCount > fileSize / 4)
        stepCount = fileSize / 4;
    animation->steps = (Step *)AllocateZeroed(stepCount, sizeof(Step));
    if (animation->steps)
        animation->frames = (ByteSpan *)AllocateZeroed(frameCount, sizeof(ByteSpan));
    if (!animation->frames) {
        animation->failure = NO_IMAGE_NO_MEMORY;
        return false;
    }
    animation->stepCount = stepCount;
    animation->frameRoom = frameCount;
    for (unsigned int n = 0; n < stepCount; n++)
        SetStepValue(animation, &animation->steps[n], n);
    return true;
}

// Whole values only, one per step from the first; values past the steps are ignored.
// A "rate" chunk's values are read alike, as rates: steps a short chunk does not reach keep
// the header's rate. Rates are applied once the steps are settled, so a "rate" may stand
// anywhere after the "anih".
static void ReadSequence(Animation *animation, const ByteSpan *data, bool rates)
{
    ReadOffset offset = 0;
    unsigned int value;
    for (unsigned int n = 0; n < animation->stepCount && ReadUint32(data, &offset, &value); n++) {
        if (rates)
            animation->steps[n].rate = value;
        else
            SetStepValue(animation, &animation->steps[n], value);
    }
}

// Frames read before the "anih" or past its frame count have no place and are ignored.
static void AddFrame(Animation *animation, const ByteSpan *data)
{
    if (animation->framesRead < animation->frameRoom)
        animation->frames[animation->framesRead++] = *data;
}

// Walks the sub-chunks of a "fram" or "INFO" list from *offset (just past the list type),
// leaving *offset where fewer than 8 bytes of the list remain.
static bool WalkList(Animation *animation, const ByteSpan *list, ReadOffset *offset,
                     unsigned int type)
{
    Chunk chunk;
    while (NextChunk(list, offset, &chunk)) {
        if (type == TAG('f', 'r', 'a', 'm') && chunk.id == TAG('i', 'c', 'o', 'n'))
            AddFrame(animation, &chunk.data);
        else if (type == TAG('I', 'N', 'F', 'O') && chunk.data.length < chunk.size &&
                 (chunk.id == TAG('I', 'N', 'A', 'M') || chunk.id == TAG('I', 'A', 'R', 'T')))
            return false;
    }
    return true;
}

static bool WalkChunks(Animation *animation, const ByteSpan *file)
{
    ReadOffset offset = 0;
    unsigned int riff, riffSize, form;
    // The RIFF size is not trusted: the walk runs to the end of the file.
    if (!ReadUint32(file, &offset, &riff) || !ReadUint32(file, &offset, &riffSize) ||
        !ReadUint32(file, &offset, &form) || riff != TAG('R', 'I', 'F', 'F') ||
        form != TAG('A', 'C', 'O', 'N'))
        return false;
    Chunk chunk;
    while (true) {
        ReadOffset start = offset;
        if (!NextChunk(file, &offset, &chunk))
            return true;
        if (chunk.id == TAG('a', 'n', 'i', 'h')) {
            if (!ReadAnimationHeader(animation, &chunk.data, file->length))
                return false;
        } else if (chunk.id == TAG('s', 'e', 'q', ' ')) {
            ReadSequence(animation, &chunk.data, false);
        } else if (chunk.id == TAG('r', 'a', 't', 'e')) {
            ReadSequence(animation, &chunk.data, true);
        } else if (chunk.id == TAG('L', 'I', 'S', 'T') && chunk.size >= 4) {
            // The list's own pad byte counts as part of it, as sub-chunks may end there.
            const ByteSpan list = {chunk.data.bytes, offset - start - 8};
            ReadOffset at = 0;
            unsigned int type;
            if (!ReadUint32(&list, &at, &type))
                continue;
            if (type == TAG('f', 'r', 'a', 'm') || type == TAG('I', 'N', 'F', 'O')) {
                if (!WalkList(animation, &list, &at, type))
                    return false;
                // Bytes too few for a sub-chunk header are read again as the next chunk.
                offset = start + 8 + at;
            }
        }
    }
}

void DecodeAnimatedCursor(CursorEntry *entry)
{
    const ByteSpan file = {entry->fileBytes, entry->fileBytes ? entry->fileSize : 0};
    Animation animation = {0, 0, 0, 0, 0, 0, NO_IMAGE_NOT_A_CURSOR};
    if (!WalkChunks(&animation, &file)) {
        NoteNoImage(entry, animation.failure);
    } else {
        // Steps that resolve to no frame are passed over, with their time: the others still
        // show, each for its own time.
        for (unsigned int n = 0; n < animation.stepCount; n++) {
            Step *step = &animation.steps[n];
            Settle(step, animation.framesRead);
            if (!step->frame)
                continue;
            const ByteSpan *frame = &animation.frames[step->frame - 1];
            ReadOffset at = 18;
            unsigned int imageOffset;
            PreviewImage *image = 0;
            if (ReadUint32(frame, &at, &imageOffset))
                image = AppendImageAt(entry, frame, imageOffset);
            else
                NoteNoImage(entry, NO_IMAGE_OUTSIDE_FILE);
            if (image) {
                image->stepTime = StepTimeFromRates(step->rate, animation.displayRate);
                image->frame = step->frame - 1;
            }
        }
    }
    free(animation.steps);
    free(animation.frames);
    SettlePreviewImages(entry);
}
