#include "package/text_filter.h"

// Language sections are not filtered yet: every text is shown whole.
void FilterLanguageText(char *text)
{
    (void)text;
}
