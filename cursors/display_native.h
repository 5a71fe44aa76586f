// Off Windows a display bitmap is the composited surface itself.
#ifndef CURSORS_DISPLAY_NATIVE_H
#define CURSORS_DISPLAY_NATIVE_H

struct CompositedSurface {
    int width;
    int height;
    unsigned char *pixels;  // bottom-up rows of width * 4 bytes: blue, green, red, 255
};

// The window colour the surfaces are composited over; white until set.
void SetDisplayBackground(unsigned char red, unsigned char green, unsigned char blue);

// How many surfaces are made and not yet released: the tests check that what holds them
// lets them go.
unsigned int LiveDisplayBitmaps();

#endif
