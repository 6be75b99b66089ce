#pragma once
// Brennix live acquisition filters: the sample-by-sample chains that clean the amplifier stream
// before it is shown, stored and fed to the live heart-rate detector.
//
// Filter codes (one numbering shared with the settings, the record file and the export):
//   high-pass (baseline)  13 0.05 Hz, 14 0.16 Hz, 15 0.25 Hz, 16 0.32 Hz, 17 0.50 Hz, 18 0.67 Hz,
//                         19 off
//   low-pass (muscle)     3 20 Hz, 4 25 Hz, 5 30 Hz, 6 35 Hz, 7 40 Hz, 8 45 Hz, 9 75 Hz,
//                         10 100 Hz, 11 150 Hz, 12 off
//   notch (mains)         0 50 Hz, 1 60 Hz, 2 off
// Any other code makes its stage pass samples through unchanged.
//
// Per sample instant and per lead the caller runs, in this order:
//   v = RemoveDataPacemaker(v, lead, spike);
//   v = RemoveDataDC(lead, v, highPassCode == 19, false);
//   Filter(v, lead, marker);
// and drops the first GetFilterLength(false) instants, which the filters' warm-up covers.
//
// All state is process-wide (eighteen chains, lead index 0 to 17): one filtered stream at a time,
// driven from one thread; SetFilter must not overlap the per-sample calls. A lead index outside
// 0..17 is ignored (the sample passes unchanged and no state moves). Sample rates 500 and 1000
// per second are supported; any other rate is taken as 500.
#include <cstdint>

#include "analysis/BrennixExport.h"

// Configures every chain from the codes and zeroes every history (warm-up restarts). shortDcWindow
// selects a 60 ms instead of a 1000 ms running-mean window for RemoveDataDC.
BRENNIX_API void SetFilter(int highPassCode, int lowPassCode, int notchCode, int secondLowPassCode,
                           int sampleRate, bool shortDcWindow);

// Leading samples of a stream that the chains' delays and warm-up make unusable. The argument is
// not used.
BRENNIX_API int GetFilterLength(bool unused);

// Pacemaker-spike interpolation: returns the sample 32 ms earlier, with the 32 ms around each
// flagged spike replaced by a straight line.
BRENNIX_API int RemoveDataPacemaker(int sample, int lead, bool spike);

// Running-mean removal and baseline high-pass: useOwnHighPass selects the remover's own recursive
// high-pass (for high-pass code 19) instead of the lead's configured one; simple selects the
// step without the large-value run test. Returns 0 during warm-up.
BRENNIX_API int16_t RemoveDataDC(int lead, int sample, bool useOwnHighPass, bool simple);

// In place: smoother (only when both low-pass codes are off), notch, both low-pass stages; sets
// paceMarker to whether a pacemaker spike flagged to RemoveDataPacemaker leaves the chain now.
BRENNIX_API void Filter(int16_t& sample, int lead, bool& paceMarker);

// Zeroes every history and restarts every warm-up, keeping the codes; shortDcWindow as above.
BRENNIX_API void ResetFilter(bool shortDcWindow);
