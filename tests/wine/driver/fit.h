// Every page of the tour with every control's text measured against its control, at the
// display's DPI of the moment (see tests/wine/fit-test.sh for how each DPI is set).
#ifndef FERNHOLD_TESTS_DRIVER_FIT_H
#define FERNHOLD_TESTS_DRIVER_FIT_H

#include <windows.h>

#include <string>
#include <vector>

namespace driver {

// fit-probe.dll, loaded from beside the driver: its hook procedure works inside the
// installer's thread once hooked there.
struct FitProbe {
    std::wstring path;
    HMODULE module = nullptr;
    HOOKPROC procedure = nullptr; // null when the library or its hook cannot be loaded
};
FitProbe LoadFitProbe();
// Hooks the probe into the thread of `page` (WH_CALLWNDPROC); null on failure.
HHOOK HookFitProbe(const FitProbe &probe, HWND page);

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
