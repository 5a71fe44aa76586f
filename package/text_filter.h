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

// The keyword of section code's directives without their leading "#if" / "#ifdef" (the
// filter's own spelling, "ukrenian" included), or null for a code that has none; codes run
// below LANGUAGE_KEYWORD_COUNT.
enum { LANGUAGE_KEYWORD_COUNT = 27 };
const char *LanguageKeyword(int code);

// Wrapping a paragraph costs some edit controls (Wine's among them) the measuring of the whole
// rest of the paragraph for every line, so that one line of 200 KB keeps a page from showing
// for minutes. Returns a new copy of text (malloc) in which a line break ends every line at
// the first blank after LONG_LINE bytes, or at 2 * LONG_LINE bytes without one (never inside
// a double-byte character of codePage): shorter lines, and so every ordinary paragraph, are
// left as they are. Null when memory runs out.
enum { LONG_LINE = 2048 };
char *BreakLongLines(const char *text, unsigned int codePage);

#endif
