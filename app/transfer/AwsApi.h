#pragma once
// Start and stop of the cloud upload's client library, once per process.
// Nothing to start yet: the cloud upload is not built.

// false starts, true stops; a second start while started does nothing.
void AwsApiStartStop(bool stop);
