/*
 * Turns the current step and its page's result into the next step, skipping the information and
 * agreement pages when their texts are empty. Cancel ends the wizard from any step.
 */
#include "core/steps.h"

int NextWizardStep(int step, long result, bool info, bool agreement)
{
    if (result == RESULT_CANCEL)
        return STEP_EXIT;
    bool next = result == RESULT_NEXT;
    switch (step) {
    case STEP_START:
        return info ? STEP_INFORMATION : agreement ? STEP_AGREEMENT : STEP_CHOOSE_FOLDER;
    case STEP_INFORMATION:
        return next ? (agreement ? STEP_AGREEMENT : STEP_CHOOSE_FOLDER) : STEP_START;
    case STEP_AGREEMENT:
        return next ? STEP_CHOOSE_FOLDER : (info ? STEP_INFORMATION : STEP_START);
    case STEP_CHOOSE_FOLDER:
        if (next)
            return STEP_COPY_PROGRESS;
        return agreement ? STEP_AGREEMENT : info ? STEP_INFORMATION : STEP_START;
    case STEP_COPY_PROGRESS:
        return next ? STEP_INSTALL_DONE : STEP_INSTALL_ERROR;
    // Any result other than cancel leads back to the folder choice for another try.
    case STEP_INSTALL_ERROR:
        return STEP_CHOOSE_FOLDER;
    default:
        return STEP_EXIT;
    }
}
