// Every row of the wizard's step table, driven from outside in one language, with every text
// of the information, agreement, folder, completion and error pages compared with the table
// of tests/page-texts.txt.
#ifndef FERNHOLD_TESTS_DRIVER_TOUR_H
#define FERNHOLD_TESTS_DRIVER_TOUR_H

#include <string>
#include <vector>

namespace driver {

// fernhold-driver tour PACKAGES TEXTS SUFFIX [SHOTS]
// PACKAGES is the folder of make-packages.sh's installers, TEXTS the page text table, SUFFIX
// the template suffix of the locale under test ("-" for English). Links http and https to a
// stand-in (the driver's record-open) for the time of the tour, so that no browser starts.
// With SHOTS, the first sight of every page is saved there as a BMP picture.
int TourScenario(const std::vector<std::wstring> &arguments);

// fernhold-driver record-open LOG TARGET: the stand-in; appends TARGET to LOG.
int RecordOpen(const std::vector<std::wstring> &arguments);

} // namespace driver

#endif
