// A record of the show's timing for the benchmark (bench/slideshow.py): when
// the environment names a file in VELTRANE_SLIDESHOW_TRACE, the saver notes
// each event below in fixed memory while it runs and writes them there when
// it ends, one a line: "<milliseconds since the process began> <event>
// <value>", then the CPU time of the process and of the thread that draws
// the steps, and the peak memory. Without the variable nothing is noted.
//
//   main N      the saver's own code begins (N: 0)
//   black N     the window shows the background (N: 0)
//   change N    a transition to the picture numbered N begins
//   step N      a step of a transition or of the motion is on the screen
//               (N: 1 in a transition, 2 in the motion)
//   shown N     picture N is wholly on the screen: its time begins
//   prepare N   the worker begins on the next picture (N: 0)
//   decoded N   the worker has decoded picture N
//   reduced N   ... from its EXIF thumbnail, not whole (the preview)
//   drawn N     ... and has drawn it into its frame, ready to show
//   end N       the show's window goes (N: the message that ended it)
#pragma once

#include <cstdint>

namespace veltrane {

// Reads the variable; call once, first thing.
void StartShowTrace();

// Notes an event, when tracing.
void TraceShow(const char* event, uint32_t value);

// Notes the CPU time of the calling thread as that of the show's steps;
// the thread that draws them calls it as it ends.
void NoteStepsCpu();

// Writes the events and the totals, when tracing.
void WriteShowTrace();

}  // namespace veltrane
