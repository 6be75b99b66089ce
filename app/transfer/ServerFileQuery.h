#pragma once
// Whether record files wait on the FTP download server: a device record
// ("*.tavrin") or a record description ("*.ini") in its login folder. Runs
// on the caller's thread for at most the FTP time-outs; every failure (no
// server set, no answer, refused login) reads as nothing waiting.

bool ServerHasRecordFiles();
