#include "tools/ampsim/SignalSource.h"

#include "tests/common/LudbRecord.h"
#include "tests/common/SyntheticEcg.h"

#include <algorithm>

namespace ampsim {

bool SignalSource::Load(const SimulatorOptions& options, std::string& error) {
  if (options.ludbRecord > 0) {
    const auto record = options.ludbDir.empty() ? ludb::loadRecord(options.ludbRecord)
                                                : ludb::loadRecord(options.ludbRecord, options.ludbDir);
    if (!record) {
      error = "record " + std::to_string(options.ludbRecord) + " not found";
      return false;
    }
    for (int lead = 0; lead < 12; ++lead) leads_[lead] = record->leads[lead];
    rateBpm_ = ludb::markedRateBpm(*record).value_or(0.0);
    // Cut a quarter of the last RR interval before the last marked beat and
    // rejoin as far before the first: the interval across the join is then
    // the record's last one, and the cut lies in the quiet end of a cycle.
    const auto beats = ludb::globalBeats(*record);
    if (beats.size() >= 2) {
      const int first = beats.front().peak;
      const int last = beats.back().peak;
      const int lead = std::min(first, (last - beats[beats.size() - 2].peak) / 4);
      loopStart_ = first - lead;
      loopEnd_ = last - lead;
    }
  } else {
    testecg::EcgSpec signalSpec;
    signalSpec.sampleRate = 500;
    // Whole beats only: the loop seam then falls between two beats.
    const double beatSeconds = 60.0 / options.heartRateBpm;
    signalSpec.seconds = beatSeconds * static_cast<int>(60.0 / beatSeconds);
    signalSpec.heartRateBpm = options.heartRateBpm;
    // Fast rates: shorter PR and QT keep every wave inside its own beat.
    const double rrMs = 60000.0 / options.heartRateBpm;
    signalSpec.prMs = std::min(signalSpec.prMs, 0.3 * rrMs);
    signalSpec.qtMs = std::min(signalSpec.qtMs, 0.6 * rrMs);
    signalSpec.pMs = std::min(signalSpec.pMs, 0.2 * rrMs);
    signalSpec.seed = options.seed;
    signalSpec.noiseUvRms = options.noiseUvRms;
    if (options.pacedRhythm) signalSpec.rhythm = testecg::Rhythm::Paced;
    const testecg::SyntheticEcg ecg = testecg::generate(signalSpec);
    for (int lead = 0; lead < 12; ++lead) leads_[lead] = ecg.leads[lead];
    rateBpm_ = ecg.meanRateBpm;
  }
  const auto length = static_cast<int64_t>(leads_[0].size());
  if (length == 0) {
    error = "empty signal";
    return false;
  }
  if (loopEnd_ <= loopStart_ || loopEnd_ > length) {
    loopStart_ = 0;
    loopEnd_ = length;
  }
  return true;
}

int64_t SignalSource::Position(int64_t index) const {
  if (index < loopEnd_) return index;
  return loopStart_ + (index - loopEnd_) % (loopEnd_ - loopStart_);
}

Instant SignalSource::At(int64_t index) const {
  Instant instant;
  const int64_t at = Position(index);
  for (int lead = 0; lead < 12; ++lead) instant.leads[lead] = leads_[lead][at];
  // The generator marks a pacemaker spike as 32767 in lead I; the amplifier
  // reports it as a status and measures the neighbouring value.
  if (instant.leads[0] == testecg::kPaceMarker) {
    instant.pacemakerSpike = true;
    instant.leads[0] = leads_[0][Position(index > 0 ? index - 1 : loopEnd_ - 1)];
    if (instant.leads[0] == testecg::kPaceMarker) instant.leads[0] = 0;
  }
  return instant;
}

}  // namespace ampsim
