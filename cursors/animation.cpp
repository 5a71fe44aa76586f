// The animation clock: no state of its own, so a page needs only the time it has been
// showing, and a cell that scrolls back into view takes up the loop where it would be.
#include "cursors/animation.h"

unsigned int StepTimeFromRates(unsigned int stepRate, unsigned int displayRate)
{
    unsigned int jiffies = stepRate ? stepRate : displayRate;
    if (jiffies < SHORTEST_STEP_JIFFIES)
        jiffies = SHORTEST_STEP_JIFFIES;
    if (jiffies > LONGEST_STEP_JIFFIES)
        jiffies = LONGEST_STEP_JIFFIES;
    return (jiffies * 1000 + 30) / 60;
}

const PreviewImage *AnimationStepAt(const PreviewImage *head, unsigned int elapsed,
                                    unsigned int *untilNext)
{
    // The loop's length stops short of 32 bits: steps past that (only a hostile file could
    // hold over two million) are never reached.
    unsigned int loop = 0, count = 0;
    for (const PreviewImage *image = head; image; image = image->next, count++) {
        if (image->stepTime > 0xFFFFFFFFu - loop)
            break;
        loop += image->stepTime;
    }
    *untilNext = 0;
    if (count < 2 || loop == 0)
        return head;
    unsigned int at = elapsed % loop;
    const PreviewImage *image = head;
    while (at >= image->stepTime) {
        at -= image->stepTime;
        image = image->next;
    }
    *untilNext = image->stepTime - at;
    return image;
}
