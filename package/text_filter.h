// Keeping only the UI language's sections of a package text.
#ifndef PACKAGE_TEXT_FILTER_H
#define PACKAGE_TEXT_FILTER_H

// Rewrites text in place; the result is never longer than the input.
void FilterLanguageText(char *text);

#endif
