#include "app/acquisition/ECGSample.h"

namespace {

const char* HighPassLabel(int code, bool currentCodes) {
  if (currentCodes) {
    switch (code) {
      case 14: return "0.16Hz";
      case 16: return "0.32Hz";
      case 19: return "OFF";
      default: return "0.67Hz";
    }
  }
  // The legacy numbering of records older than version 0x70.
  switch (code) {
    case 6: case 10: return "OFF";
    case 7: return "0.15Hz";
    case 8: return "0.25Hz";
    case 9: return "0.50Hz";
    case 12: return "0.16Hz";
    case 13: return "0.32Hz";
    case 14: return "0.67Hz";
    default: return "0.05Hz";
  }
}

const char* LowPassLabel(int code, bool currentCodes) {
  if (currentCodes) {
    switch (code) {
      case 3: return "20Hz";
      case 5: return "30Hz";
      case 7: return "40Hz";
      default: return "OFF";
    }
  }
  switch (code) {
    case 3: return "30Hz";
    case 4: return "40Hz";
    case 11: return "20Hz";
    default: return "OFF";
  }
}

const char* MainsLabel(int code) {
  switch (code) {
    case 0: return "50Hz";
    case 1: return "60Hz";
    default: return "OFF";
  }
}

}  // namespace

void CECGSample::GetFilterLabels(std::string& highPass, std::string& lowPass, std::string& mains,
                                 bool withoutPrefix) const {
  highPass = HighPassLabel(highPassCode_, currentCodes_ != 0);
  lowPass = LowPassLabel(lowPassCode_, currentCodes_ != 0);
  mains = MainsLabel(mainsCode_);
  if (!withoutPrefix) {
    highPass = "BL:" + highPass + " ";
    lowPass = "MF:" + lowPass + " ";
    mains = "AC:" + mains;
  }
}

void CECGSample::GetFilterText(std::string& text) const {
  std::string highPass, lowPass, mains;
  GetFilterLabels(highPass, lowPass, mains, false);
  text = highPass + lowPass + mains;
}
