// Every page of the tour with every control's text measured against its control, at the
// display's DPI of the moment (see tests/wine/fit-test.sh for how each DPI is set).
#ifndef FERNHOLD_TESTS_DRIVER_FIT_H
#define FERNHOLD_TESTS_DRIVER_FIT_H

#include <string>
#include <vector>

namespace driver {

// fernhold-driver fit PACKAGES [SHOTS]
// Runs PACKAGES\fit.exe once through the welcome page, the about box, the information,
// agreement and folder pages, a failed copy's error page, "< Try Again", the copy page and
// the completion page. On each, fit-probe.dll (beside the driver) measures inside the
// installer every visible static, button, check box and group box with the control's own
// font against its client rectangle, and the welcome list's cells; every text that does not
// fit is a FAIL. With SHOTS, each page is saved there as NN-PAGE.bmp.
int FitScenario(const std::vector<std::wstring> &arguments);

} // namespace driver

#endif
