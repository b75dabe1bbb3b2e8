#pragma once

// Process set-up for saving files. A write past the file-size limit (ulimit -f, some quotas)
// raises SIGXFSZ, whose default action kills the process and the unsaved edits with it.
// Ignored, the write fails with EFBIG instead and the save reports its error like any other.
// The program entry calls this once, first thing.
void ignoreFileSizeSignal();
