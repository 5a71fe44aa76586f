// The parts of copying that need no file system: where each cursor goes, what the page says
// about it, and how far the bar stands. Portable, so that the rules are tested natively.
#ifndef INSTALL_COPY_PLAN_H
#define INSTALL_COPY_PLAN_H

// Room for the file label: the name with its extension, at most 255 characters.
enum { FILE_LABEL_SIZE = 256 };

// "<folder>\<name>.cur" (".ani" when animated) into out, a buffer of capacity bytes; a
// backslash is put in only when the folder does not end with one. False, with out empty,
// when the path would be longer than the platform's 259-character limit or than capacity
// leaves room for, when the name could lead out of the folder (a separator or a drive colon)
// or names a device: the file must land directly inside the folder. Folder and name are read
// by codePage, so that the second byte of a double-byte character is never taken for "\".
bool ComposeTargetPath(char *out, unsigned int capacity, const char *folder, const char *name,
                       int animated, unsigned int codePage);

// The name and its extension as the page shows them; a name too long for the label is cut
// before the extension (never inside a character), so that the kind of file still shows.
void ComposeFileLabel(char *out, const char *name, int animated, unsigned int codePage);

// The bar moves by whole percent of the files written: an accumulator that starts at 100
// and grows by 100 per file, divided by the file count.
struct CopyProgress {
    unsigned int accumulator;
    unsigned int count;
};

// The bar ends one short of full: it is at 100 after the last file and then steps back.
enum { FINAL_COPY_POSITION = 99 };

void StartCopyProgress(CopyProgress *progress, unsigned int count);
// The bar's position after the next file.
unsigned int AdvanceCopyProgress(CopyProgress *progress);

// The copy's pacing, in milliseconds: a pause before the first file, one after each file that
// together never take longer than PACING_PER_FILE_TOTAL however many files there are, and a
// pause after the last, in which the page shows the copy's end. The first two lie on one
// schedule counted from the copy's start, not summed from the waits: time spent writing
// counts toward it, and a wait that a coarse timer drew out (Windows' default tick is
// 15.6 ms) is made up by the next one. So the pacing adds at most two seconds by the clock,
// and a timer tick for each of the two parts.
enum { PAUSE_BEFORE = 500, PAUSE_PER_FILE = 60, PACING_PER_FILE_TOTAL = 500, PAUSE_AFTER = 1000 };

// How long to wait, elapsed milliseconds after the copy started, before going on past done
// of count files; 0 once the schedule is reached.
unsigned int PacingWait(unsigned int elapsed, unsigned int done, unsigned int count);

#endif
