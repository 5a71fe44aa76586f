// The wizard's steps and page results, and the order of its pages.
#ifndef CORE_STEPS_H
#define CORE_STEPS_H

// Step commands the host window posts to itself.
enum WizardStep {
    STEP_START = 40001,
    STEP_INFORMATION = 40002,
    STEP_AGREEMENT = 40003,
    STEP_CHOOSE_FOLDER = 40004,
    STEP_COPY_PROGRESS = 40006,
    STEP_INSTALL_DONE = 40007,
    STEP_INSTALL_ERROR = 40008,
    STEP_EXIT = 106
};

// What a page passes to EndDialog. Any result other than these counts as Back.
enum PageResult { RESULT_CANCEL = 0, RESULT_NEXT = 1, RESULT_BACK = 3 };

// The step that follows a page's result; the wizard's order lives here alone. hasInformation
// and hasAgreement tell whether the package's (filtered) texts are non-empty.
int NextWizardStep(int step, long result, bool hasInformation, bool hasAgreement);

#endif
