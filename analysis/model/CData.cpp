// Construction, copying, sizing and accessors of the record's sample and beat data.
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include "analysis/EcgData.h"

namespace {

constexpr uint32_t kMaxSampleRate = 1000;
constexpr uint32_t kDetectionLeadCount = 8;

bool isAcceptedSampleRate(uint32_t rate) {
  return rate != 0 && rate <= kMaxSampleRate && kMaxSampleRate % rate == 0;
}

}  // namespace

CData::CData() = default;
CData::CData(const CData& other) = default;
CData& CData::operator=(const CData& other) = default;
CData::~CData() = default;

bool CData::init(uint32_t leads, uint32_t rate, uint32_t seconds) {
  // seconds beyond 16 bits would wrap recordSeconds and size the record wrongly.
  if (leads == 0 || seconds == 0 || seconds > std::numeric_limits<uint16_t>::max() ||
      !isAcceptedSampleRate(rate))
    return false;

  const auto newSampleRate = static_cast<uint16_t>(rate);
  const auto newRecordSeconds = static_cast<uint16_t>(seconds);
  // Both factors are 16-bit; multiply as 32-bit unsigned so the product never overflows an int.
  const uint32_t newLenInPoint = uint32_t{newSampleRate} * uint32_t{newRecordSeconds};

  // Sizes first: a request too large for memory fails here, before any scalar changes.
  try {
    leadData.resize(leads);
    for (auto& lead : leadData) lead.resize(newLenInPoint, 0);
    paceData.resize(newLenInPoint, 0);
    leadNameIds.resize(leads, 0);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }

  recordSeconds = newRecordSeconds;
  sampleRate = newSampleRate;
  totalLeads = leads;
  detectLeadCount = kDetectionLeadCount;
  lenInPoint = newLenInPoint;
  msPerPoint = static_cast<uint16_t>(kMaxSampleRate / rate);
  return true;
}

int16_t& CData::operator()(uint32_t lead, uint32_t point) { return leadData[lead][point]; }

int16_t CData::operator()(uint32_t lead, uint32_t point) const { return leadData[lead][point]; }

std::vector<int16_t>& CData::getLeadData(uint32_t lead) { return leadData[lead]; }

const uint32_t& CData::getTotalLeads() const { return totalLeads; }

uint32_t CData::getLenInPoint() const { return lenInPoint; }

uint32_t& CData::getAvrRRInterval() { return avrRRInterval; }

std::vector<tagBEATINFO>& CData::getBeatInfo() { return beatInfo; }

int CData::getBeatNum() const { return static_cast<int>(beatInfo.size()); }

bool CData::getBI(tagBEATINFO& out, int n) const {
  if (n < 0 || static_cast<size_t>(n) >= beatInfo.size()) return false;
  out = beatInfo[static_cast<size_t>(n)];
  return true;
}

bool CData::setBI(const tagBEATINFO& in, int n) {
  if (n < 0 || static_cast<size_t>(n) >= beatInfo.size()) return false;
  beatInfo[static_cast<size_t>(n)] = in;
  return true;
}

bool CData::setBeatInfoSize(int n) {
  if (n < 0) return false;
  try {
    beatInfo.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

uint32_t CData::getLeadNameID(uint32_t lead) const {
  return lead < leadNameIds.size() ? leadNameIds[lead] : 0;
}

void CData::setLeadNameID(uint32_t lead, uint32_t id) {
  // The size check also covers a totalLeads written directly without init.
  if (lead >= totalLeads || lead >= leadNameIds.size()) return;
  leadNameIds[lead] = id;
}

int32_t CData::pointsToTime(int32_t points) const {
  // Wraps in 32 bits instead of overflowing: a time is a 32-bit value in every record block.
  return static_cast<int32_t>(int64_t{points} * msPerPoint);
}

int32_t CData::timeToPoints(int32_t ms) const { return ms / int32_t{msPerPoint}; }
