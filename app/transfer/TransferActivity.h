#pragma once
// Whether a transfer (an after-save upload, a batch, a download) is under
// way in this process, so that the window's periodic server query leaves
// the network to it. A transfer holds a TransferUnderWay for as long as it
// runs, on whichever thread; the count is atomic.

class TransferUnderWay {
 public:
  TransferUnderWay();
  ~TransferUnderWay();
  TransferUnderWay(const TransferUnderWay&) = delete;
  TransferUnderWay& operator=(const TransferUnderWay&) = delete;
};

bool IsTransferUnderWay();
