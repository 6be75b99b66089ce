#pragma once
// Start and stop of the network library the cloud and FTP transfers use,
// once per process: false starts, true stops; a second start while started,
// or a stop while stopped, does nothing. Start-up and shut-down call it on
// the UI thread while no transfer runs.

void AwsApiStartStop(bool stop);
