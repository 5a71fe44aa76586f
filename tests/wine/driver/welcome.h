// The welcome page and the about box, driven from outside.
#ifndef FERNHOLD_TESTS_DRIVER_WELCOME_H
#define FERNHOLD_TESTS_DRIVER_WELCOME_H

#include <string>
#include <vector>

namespace driver {

// fernhold-driver welcome INSTALLER [--count TEXT] [--size TEXT] [--items N] [--cell]
//     [--probe SIZE RED LEFT TOP] [--first-name NAME] [--top ITEM] [--animation ITEM]
//     [--about CAPTION TITLE SUBTITLE AUTHOR WEBSITE TEXT] [--shots DIR] [--measure MS]
// Reads the count and size, counts the list's items, scrolls item TOP to the list's left
// edge, checks the pixels of the first cell in view (a probe cursor of `artgen probe`:
// --cell for the 32-pixel one at 16,14; --probe for the image of SIZE pixels and red value
// RED at LEFT,TOP in the cell), watches item ITEM (`artgen steps`) play its steps in order
// at their pace while the probe's cell stays as it is, and stand still while the about box
// is open; with --first-name, checks what screen readers read of the list (its first item
// says that name and its kind, the list has a name) and its focus rectangle; with --measure, prints figures for tools/measure-animation.sh; opens and closes
// the about box in each of the four ways reading its texts, and leaves with Cancel.
int WelcomeScenario(const std::vector<std::wstring> &arguments);

} // namespace driver

#endif
