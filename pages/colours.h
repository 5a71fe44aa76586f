// Colours of text the pages draw themselves, chosen from the system's colours so that they
// stay readable in every colour scheme, high contrast ones included.
#ifndef PAGES_COLOURS_H
#define PAGES_COLOURS_H

// Colours as Windows passes them: 0x00BBGGRR.

// Whether two colours keep the contrast ratio that accessibility guidelines ask of text, 4.5:1
// ((L1 + 0.05) / (L2 + 0.05) of their relative luminances, the lighter first).
bool HasReadableContrast(unsigned int first, unsigned int second);

// A colour for secondary text over window: preferred (the scheme's grey text) when it keeps
// that contrast against window, else preferred moved towards text (the scheme's own text
// colour) just far enough that it does, or text itself.
unsigned int ReadableSecondaryColour(unsigned int preferred, unsigned int text, unsigned int window);

#endif
