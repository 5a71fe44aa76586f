// The welcome page in the colour scheme the prefix has, high contrast ones above all.
#ifndef FERNHOLD_TESTS_DRIVER_CONTRAST_H
#define FERNHOLD_TESTS_DRIVER_CONTRAST_H

#include <string>
#include <vector>

namespace driver {

// fernhold-driver contrast INSTALLER INVERTING_CURSOR [--switch]
// On the welcome page, in whatever colours the system has: the banner is the window colour
// with the title in the window text colour, the first cell's name is drawn in the window text
// colour, and the cell of the cursor named INVERTING_CURSOR (made of inverting pixels) shows
// them as the inverse of the window colour. With --switch, the colours are then changed while
// the page is open (window white, text black: the usual scheme) and put back: the pictures
// follow.
int ContrastScenario(const std::vector<std::wstring> &arguments);

} // namespace driver

#endif
