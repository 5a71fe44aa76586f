// How an animated cursor's steps take turns in its preview cell: the time each step shows
// and which step shows at a given moment of the loop. Portable, so that the installer, the
// authoring tool and the tests share one rule.
#ifndef CURSORS_ANIMATION_H
#define CURSORS_ANIMATION_H

#include "cursors/preview.h"

// A file's rates count jiffies of 1/60 s. Each step shows for at least one jiffy and at most
// two seconds, whatever the file says: a rate of 0 or a huge one can neither make the
// preview spin nor freeze it.
enum { SHORTEST_STEP_JIFFIES = 1, LONGEST_STEP_JIFFIES = 120 };

// A step's time in milliseconds (17 to 2000) from its own rate in the "rate" chunk and the
// header's display rate. A step rate of 0 (or none: pass 0) takes the display rate; a
// display rate of 0 gives the shortest step.
unsigned int StepTimeFromRates(unsigned int stepRate, unsigned int displayRate);

// The image that shows elapsed milliseconds into an endless loop through the list, each
// image showing for its stepTime, with in *untilNext the milliseconds until the next one
// takes over. *untilNext is 0 when the picture never changes: a list of fewer than two
// images, or of still images (stepTime 0), which always shows its head.
const PreviewImage *AnimationStepAt(const PreviewImage *head, unsigned int elapsed,
                                    unsigned int *untilNext);

// The picture a preview cell shows elapsed milliseconds after its page began to play: an
// animated cursor's step of that moment, or a still cursor's PickPreviewImage choice for
// the welcome page's picture box of pictureSize pixels (*untilNext 0: it never changes).
inline const PreviewImage *CellPicture(const PreviewImage *head, bool animated, int pictureSize,
                                       unsigned int elapsed, unsigned int *untilNext)
{
    if (animated)
        return AnimationStepAt(head, elapsed, untilNext);
    *untilNext = 0;
    return PickPreviewImageNear(head, pictureSize, PREVIEW_COLOUR_CLASS);
}

#endif
