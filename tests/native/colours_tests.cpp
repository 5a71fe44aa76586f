/*
 * Checks the installer's integer contrast test and its choice of a readable secondary colour
 * against a floating-point reference. Contrast turns each colour into relative luminance and
 * returns the lighter over the darker. The first test sweeps greys and colour ramps against three
 * windows. The second checks that the colour chosen for each scheme reaches 4.5:1, and whether the
 * given grey came back unchanged.
 */
#include "pages/colours.h"

#include <doctest/doctest.h>

#include <cmath>
#include <initializer_list>

namespace {

unsigned int Rgb(unsigned int r, unsigned int g, unsigned int b)
{
    // Red sits in the low byte and blue in the third, so Rgb(1, 2, 3) is 0x030201.
    return r | g << 8 | b << 16;
}

// The guidelines' formula, in floating point: the oracle for the installer's integer one.
double Contrast(unsigned int a, unsigned int b)
{
    auto luminance = [](unsigned int colour) {
        double sum = 0;
        const double weights[] = {0.2126, 0.7152, 0.0722};
        for (int c = 0; c < 3; c++) {
            const double v = ((colour >> (8 * c)) & 0xFF) / 255.0;
            // Channel c is read from byte c. Values up to 0.04045 are scaled linearly and larger
            // ones raised to 2.4, so 255 gives v = 1 and exactly 1.
            sum += weights[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        // The added 0.05 keeps black from dividing by zero: white against black gives 1.05 / 0.05
        // = 21.
        return sum + 0.05;
    };
    const double x = luminance(a), y = luminance(b);
    return x > y ? x / y : y / x;
}

} // namespace

TEST_CASE("readable contrast: never granted below 4.5:1, always from 4.6:1")
{
    // Every grey against white and black, and a spread of colours against both.
    for (unsigned int v = 0; v < 256; v++)
        for (unsigned int window : {Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(30, 40, 60)})
            for (unsigned int colour : {Rgb(v, v, v), Rgb(v, 255 - v, 0), Rgb(0, v, v / 2)}) {
                const double ratio = Contrast(colour, window);
                CAPTURE(ratio);
                // Ratios from 4.5 up to 4.6 are checked neither way, so the integer test may round
                // either side there.
                if (ratio < 4.5)
                    CHECK_FALSE(HasReadableContrast(colour, window));
                if (ratio >= 4.6)
                    CHECK(HasReadableContrast(colour, window));
            }
}

TEST_CASE("the kind line keeps 4.5:1 against the window in every scheme")
{
    struct Case {
        const char *scheme;
        unsigned int gray, text, window;
        bool keepsGray;
    };
    const Case cases[] = {
        {"Windows' grey on white", Rgb(109, 109, 109), Rgb(0, 0, 0), Rgb(255, 255, 255), true},
        {"a lighter grey on white", Rgb(128, 128, 128), Rgb(0, 0, 0), Rgb(255, 255, 255), false},
        {"the old fixed grey on white", Rgb(140, 140, 140), Rgb(0, 0, 0), Rgb(255, 255, 255), false},
        {"High Contrast Black", Rgb(63, 242, 0), Rgb(255, 255, 255), Rgb(0, 0, 0), true},
        {"High Contrast White", Rgb(96, 0, 0), Rgb(0, 0, 0), Rgb(255, 255, 255), true},
        {"grey equal to the window", Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(0, 0, 0), false},
        {"a dark window with a dark grey", Rgb(80, 80, 80), Rgb(255, 255, 0), Rgb(30, 30, 30), false},
    };
    for (const Case &c : cases) {
        CAPTURE(c.scheme);
        const unsigned int colour = ReadableSecondaryColour(c.gray, c.text, c.window);
        CHECK(Contrast(colour, c.window) >= 4.5);
        // When keepsGray is false, the grey missed 4.5:1 and a different colour must come back.
        CHECK((colour == c.gray) == c.keepsGray);
    }
}
