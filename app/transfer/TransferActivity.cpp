#include "app/transfer/TransferActivity.h"

#include <atomic>

namespace {
std::atomic<int> transfersUnderWay{0};
}

TransferUnderWay::TransferUnderWay() { transfersUnderWay.fetch_add(1); }
TransferUnderWay::~TransferUnderWay() { transfersUnderWay.fetch_sub(1); }

bool IsTransferUnderWay() { return transfersUnderWay.load() > 0; }
