// Construction, copying and sizing of the record object with its dominant-beat block.
#include <new>
#include <stdexcept>
#include <utility>

#include "analysis/EcgData.h"

CEcgData::CEcgData() = default;
CEcgData::CEcgData(const CEcgData& other) = default;
CEcgData& CEcgData::operator=(const CEcgData& other) = default;
CEcgData::~CEcgData() = default;

bool CEcgData::init(uint32_t leads, uint32_t rate, uint32_t seconds, uint32_t age, bool gender,
                    bool axis, bool diag) {
  if (!CData::init(leads, rate, seconds)) return false;
  try {
    this->leads.resize(leads);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }

  axisEnabled = axis;
  diagEnabled = diag;
  hasPacemaker = false;
  pOnset = pOffset = qrsOnset = qrsOffset = tOffset = 0;
  this->age = static_cast<int16_t>(age);
  this->gender = gender ? 1 : 0;
  pStatus = 0;
  heartRate = prInterval = qrsDuration = qtInterval = qtcInterval = 0;
  pAxis = qrsAxis = tAxis = 0;

  // Every measurement of a lead record goes back to its default; the averaged beat stays.
  for (tagDMLEADINFO& record : this->leads) {
    std::vector<int16_t> samples = std::move(record.samples);
    record = tagDMLEADINFO{};
    record.samples = std::move(samples);
  }
  return true;
}

tagDOMINANTBEATINFO& CEcgData::getDMBI() { return *this; }

const tagDOMINANTBEATINFO& CEcgData::getDMBI() const { return *this; }

std::vector<int32_t>& CEcgData::getDiagResult() { return diagResult; }

std::vector<int32_t>& CEcgData::getMinnesotaCode() { return minnesotaCode; }
