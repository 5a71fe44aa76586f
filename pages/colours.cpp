#include "pages/colours.h"

// sRGB channel values 0, 8, 16, ... 256 (255) as linear light, in 65535ths. Between them the
// curve is taken as straight: off by less than 0.04% of full light, which the threshold below
// allows for. Integers only: the installer carries no floating-point library.
static const unsigned short LinearLight[33] = {
    0, 159, 340, 599, 947, 1391, 1937, 2592, 3360, 4247, 5257, 6395, 7666, 9072, 10619, 12309,
    14146, 16135, 18277, 20577, 23038, 25662, 28452, 31412, 34544, 37852, 41337, 45002, 48850,
    52884, 57105, 61517, 65535};

static unsigned int LinearChannel(unsigned int value)
{
    const unsigned int index = value / 8, low = LinearLight[index];
    // The last piece runs from 248 to 255, seven steps, so that 255 comes out as full light.
    const unsigned int span = index == 31 ? 7 : 8;
    return low + (LinearLight[index + 1] - low) * (value % 8) / span;
}

// Relative luminance in 65535 x 10,000ths, with the guidelines' 0.05 of flare added.
static unsigned long long Luminance(unsigned int colour)
{
    return 2126ull * LinearChannel(colour & 0xFF) + 7152ull * LinearChannel((colour >> 8) & 0xFF) +
           722ull * LinearChannel((colour >> 16) & 0xFF) + 32767500ull;
}

bool HasReadableContrast(unsigned int first, unsigned int second)
{
    unsigned long long light = Luminance(first), dark = Luminance(second);
    if (light < dark) {
        const unsigned long long swap = light;
        light = dark;
        dark = swap;
    }
    // 4.55 rather than 4.5: the straight pieces above may err either way by a little.
    return light * 100 >= dark * 455;
}

static unsigned int Mix(unsigned int from, unsigned int to, unsigned int eighths)
{
    unsigned int mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned int a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        mixed |= ((a * (8 - eighths) + b * eighths + 4) / 8) << shift;
    }
    return mixed;
}

unsigned int ReadableSecondaryColour(unsigned int preferred, unsigned int text, unsigned int window)
{
    // Eighths keep the grey as near to the scheme's own as the contrast allows.
    for (unsigned int eighths = 0; eighths < 8; eighths++) {
        const unsigned int colour = Mix(preferred, text, eighths);
        if (HasReadableContrast(colour, window))
            return colour;
    }
    return text;
}
