#include "app/transfer/AwsApi.h"

void AwsApiStartStop(bool /*stop*/) {}
