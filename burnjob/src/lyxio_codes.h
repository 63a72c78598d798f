/*
 * Gives names to the numbers burnjob code passes around, as compile-time constants without any
 * logic. Error and info codes are both DWORDs from interleaved ranges, so the size of a value does
 * not tell its kind: 4518 is an info code, 4547 an error and 4657 an info code again. The setup
 * numbers are a separate set of small ints.
 */
#pragma once

// Error, info and setup numbers the engine uses.

#include "orv/wintypes.h"
#include "patternio/patternio.h"  // ERR_OUT_OF_MEMORY

namespace burnjob {

constexpr DWORD ERR_INTERNAL = 2001;
constexpr DWORD ERR_USER_STOP = 2002;
constexpr DWORD ERR_FOCUS = 2003;
constexpr DWORD ERR_ROW_INIT = 2007;
constexpr DWORD ERR_WRONG_MACHINE_TYPE = 2008;
constexpr DWORD ERR_NO_FILE_HANDLE = 2107;
constexpr DWORD ERR_DEVICE_NOT_READY = 2108;
constexpr DWORD ERR_VALUE_OUT_OF_RANGE = 2109;
constexpr DWORD ERR_NO_INIT_BLOCK = 2110;
constexpr DWORD ERR_PLOT_MODE = 2135;
constexpr DWORD ERR_ENGINE_EXISTS = 2140;
constexpr DWORD ERR_SIZE_EXCEEDED = 4002;
constexpr DWORD ERR_RESOLUTION = 4004;
constexpr DWORD ERR_FOCUS_TEST_RANGE = 4547;
constexpr DWORD ERR_SETUP_VALUE_MISSING = 4870;
constexpr DWORD ERR_SYSTEM_STATUS = 4914;
// Recorded by ProtocolFailed when the engraving report cannot be begun, filled or written. A
// report that was written but did not reach the printer does not raise it, because EndDoc still
// returns true then.
constexpr DWORD ERR_PROTOCOL = 4924;

constexpr DWORD INFO_GO_HOME = 3000;
constexpr DWORD INFO_SET_FOCUS = 3001;
constexpr DWORD INFO_MOVE_TO_START = 3002;
constexpr DWORD INFO_MOVE_TO_FILE_START = 3003;
constexpr DWORD INFO_INIT_COUNTER = 3009;
constexpr DWORD INFO_FILE_START = 3012;
constexpr DWORD INFO_PREPARE_FILE = 3013;
constexpr DWORD INFO_FILE_END = 3014;
constexpr DWORD INFO_SPEED_CHECK = 3016;
constexpr DWORD INFO_TEXT = 3019;
constexpr DWORD INFO_HEAD_MOVE = 4518;
constexpr DWORD INFO_LOAD_IMAGE = 4657;
constexpr DWORD INFO_FREE_IMAGE = 4658;

constexpr int SETUP_VALVE_DISTANCE_MM = 6;
constexpr int SETUP_VALVE_DISTANCE_MEASURED_MM = 7;
constexpr int SETUP_LOAD_ROTATION_DEG = 28;
constexpr int SETUP_ADVANCE_FILE_RESOLUTION = 30;
constexpr int SETUP_NO_ROW_MOVE = 32;
constexpr int SETUP_ROW_STATE_VARIANT = 36;
constexpr int SETUP_MAX_PULSE_FREQUENCY = 37;
constexpr int SETUP_MIN_VRES_MULTIBEAM = 38;
constexpr int SETUP_HEAD_256_CHANNELS = 42;
constexpr int SETUP_HEAD_RETRACT_MM = 43;

// Bytes of each of the engine's two row buffers.
constexpr DWORD kRowBufferBytes = 128150;

// Sources named with recorded errors: the exports and the run.
constexpr const char* kSrcApi = "ORVLYXIO";
// ProtocolFailed records its error under this name.
constexpr const char* kSrcRun = "lyxio";

}  // namespace burnjob
