#pragma once

// Headless helpers: message pumping through the application's pump, file and
// path checks, the module path, number parsing and linear interpolation.

#include "orv/export.h"
#include "orv/wintypes.h"

// Pumps pending messages through the installed pump (nothing headless).
// Returns TRUE.
ORV_EXPORT BOOL HELPER_CheckForMessage();
ORV_EXPORT void HELPER_OnIdle();

// Nonzero when the regular file exists (the name as given, never upper-cased).
ORV_EXPORT BOOL HELPER_IsFileAvailable(const char* path);
// Nonzero when the folder exists.
ORV_EXPORT BOOL HELPER_IsPathAvailable(const char* folder);
// Nonzero when files in the folder cannot be written: the folder's mode has no
// write bit, or it lies on a read-only file system. Decided from the mode bits,
// not from access(), so a root process sees the same answer as an operator.
ORV_EXPORT BOOL HELPER_IsPathReadOnly(const char* folder);

// The folder that stands for "beside the program", with a trailing "/".
// The instance argument is ignored. FALSE when the buffer is too small.
ORV_EXPORT BOOL HELPER_GetModulePath(const void* instance, char* buffer, int size);

// Text to number in the "C" locale. Leading blanks are skipped; a decimal comma
// is read as a decimal point; trailing text is ignored; no number gives 0.0,
// and so does a text refused as a number: one beyond the double range (too
// large or too small), an infinity or "nan".
ORV_EXPORT double HELPER_atof(const char* text);

// Resamples in[0..inCount) to out[0..outCount) linearly:
//   x_i = i * (inCount - 1) / (outCount - 1)   (x_0 = 0 when outCount is 1)
//   j = floor(x_i), f = x_i - j
//   v_i = in[j] + f * (in[j + 1] - in[j])        (in[j + 1] read as in[j] at the end)
//   out[i] = clamp(floor(v_i + 0.5), minValue, maxValue)
// So the first and last samples are kept exactly. FALSE (and out untouched)
// when a count is 0 or below, a pointer is null, or minValue > maxValue.
ORV_EXPORT BOOL HELPER_LinearInterpolation(const WORD* in, int inCount, WORD* out, int outCount,
                                           WORD minValue, WORD maxValue);
