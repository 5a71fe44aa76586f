/*
 * Drives NextWizardStep through a table of rows, each giving the current step, the two page flags,
 * and the step expected after cancel, next and back, so each transition of the wizard is pinned
 * down.
 */
#include "core/steps.h"

#include <doctest/doctest.h>

TEST_CASE("every row of the wizard's step table")
{
    struct Row {
        int step;
        bool info, agreement;
        int cancel, next, back;
    };
    // Cancel leads to STEP_EXIT in every row, and from STEP_START back goes where next goes. Pages
    // whose flag is false are skipped in both directions, as the STEP_START and STEP_CHOOSE_FOLDER
    // rows show.
    const Row rows[] = {
        {STEP_START, false, false, STEP_EXIT, STEP_CHOOSE_FOLDER, STEP_CHOOSE_FOLDER},
        {STEP_START, true, true, STEP_EXIT, STEP_INFORMATION, STEP_INFORMATION},
        {STEP_START, false, true, STEP_EXIT, STEP_AGREEMENT, STEP_AGREEMENT},
        {STEP_INFORMATION, true, true, STEP_EXIT, STEP_AGREEMENT, STEP_START},
        {STEP_INFORMATION, true, false, STEP_EXIT, STEP_CHOOSE_FOLDER, STEP_START},
        {STEP_AGREEMENT, true, true, STEP_EXIT, STEP_CHOOSE_FOLDER, STEP_INFORMATION},
        {STEP_AGREEMENT, false, true, STEP_EXIT, STEP_CHOOSE_FOLDER, STEP_START},
        {STEP_CHOOSE_FOLDER, true, true, STEP_EXIT, STEP_COPY_PROGRESS, STEP_AGREEMENT},
        {STEP_CHOOSE_FOLDER, true, false, STEP_EXIT, STEP_COPY_PROGRESS, STEP_INFORMATION},
        {STEP_CHOOSE_FOLDER, false, false, STEP_EXIT, STEP_COPY_PROGRESS, STEP_START},
        {STEP_COPY_PROGRESS, false, false, STEP_EXIT, STEP_INSTALL_DONE, STEP_INSTALL_ERROR},
        {STEP_INSTALL_DONE, true, true, STEP_EXIT, STEP_EXIT, STEP_EXIT},
        {STEP_INSTALL_ERROR, false, false, STEP_EXIT, STEP_CHOOSE_FOLDER, STEP_CHOOSE_FOLDER},
    };
    // CAPTURE records the row's inputs, so a failing CHECK reports which row broke.
    for (const Row &r : rows) {
        CAPTURE(r.step);
        CAPTURE(r.info);
        CAPTURE(r.agreement);
        CHECK(NextWizardStep(r.step, RESULT_CANCEL, r.info, r.agreement) == r.cancel);
        CHECK(NextWizardStep(r.step, RESULT_NEXT, r.info, r.agreement) == r.next);
        CHECK(NextWizardStep(r.step, RESULT_BACK, r.info, r.agreement) == r.back);
        CHECK(NextWizardStep(r.step, 7, r.info, r.agreement) == r.back);  // any other result
    }
}
