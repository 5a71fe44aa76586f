// Keeping only the UI language's sections of a package text.
#ifndef PACKAGE_TEXT_FILTER_H
#define PACKAGE_TEXT_FILTER_H

// Rewrites text in place for the current UI language (UiLanguage): directive lines are
// removed, sections of other languages dropped, and a '#' that starts no directive is
// dropped alone. The result is never longer than the input.
void FilterLanguageText(char *text);

// The section code a directive at text opens (0 for "#endif"), or -1 when the '#' there
// starts no directive. text points at the '#'.
int MatchLanguageDirective(const char *text);

#endif
