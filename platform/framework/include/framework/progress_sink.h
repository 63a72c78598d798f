#pragma once

// The progress dialog's sink lives in the headless progressbox library, so that
// libraries without Qt can report progress; the framework supplies its Qt form.

#include "progressbox/progressbox.h"

namespace framework {

using progressbox::CurrentProgressSink;
using progressbox::ProgressBegin;
using progressbox::ProgressCancelRequested;
using progressbox::ProgressEnd;
using progressbox::ProgressSetPosition;
using progressbox::ProgressSetText;
using progressbox::ProgressSink;
using progressbox::RecordingProgressSink;
using progressbox::SetProgressSink;

}  // namespace framework
