#include "app/transfer/AwsApi.h"

#include <curl/curl.h>

namespace {
bool started = false;  // UI thread only
}

void AwsApiStartStop(bool stop) {
  if (!stop && !started) {
    started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  } else if (stop && started) {
    curl_global_cleanup();
    started = false;
  }
}
