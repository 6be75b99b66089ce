// The device search: tries the serial ports of the link kind one after
// another when the configured port does not answer.
#include "app/acquisition/ECGSample.h"

#include <system_error>
#include <vector>

using namespace acquisition;

void DeviceSearchThreadProc(CECGSample* sample) {
  if (sample == nullptr) return;
  std::vector<int> ports;
  ListComPorts(ports, sample->linkKind_ == 1);
  for (auto port = ports.rbegin(); port != ports.rend(); ++port) {
    if (sample->searchCancel_.load()) return;  // the UI moved on: nobody waits for the outcome
    sample->PostToOwner(kDeviceSearchMessage, kSearchTrying, *port);
    if (sample->serial_.Open(sample->usbThroughSerial_ != 0, *port, 115200)) {
      sample->typeCode_.store(sample->serial_.DeviceCode());
      sample->PostToOwner(kDeviceSearchMessage, kSearchFound, *port);
      return;
    }
  }
  sample->PostToOwner(kDeviceSearchMessage, kSearchFailed, 0);
}

bool CECGSample::StartPortSearch(AcquisitionOwner* owner) {
  EndSearchThread();
  searchOwner_.store(owner);
  searchCancel_.store(false);
  try {
    searchThread_ = std::thread(DeviceSearchThreadProc, this);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void CECGSample::CloseSearchThread() {
  if (searchThread_.joinable()) searchThread_.join();
}

void CECGSample::EndSearchThread() {
  if (!searchThread_.joinable()) return;
  searchCancel_.store(true);
  searchThread_.join();
  searchCancel_.store(false);
}

void CECGSample::AcceptFoundPort(int port) {
  CloseSearchThread();
  environment_.StoreFoundPort(linkKind_, port);
  StartAcquisition(0);
}
