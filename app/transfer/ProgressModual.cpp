#include "app/transfer/ProgressModual.h"

CProgressModual::CProgressModual() = default;
CProgressModual::~CProgressModual() = default;
