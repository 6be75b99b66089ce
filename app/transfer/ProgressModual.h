#pragma once
// The batch-transfer worker: exports and uploads records on a thread of its
// own. The application owns the one instance from start-up to shut-down.
// Constructed idle: no job, no thread.

class CProgressModual {
 public:
  CProgressModual();
  virtual ~CProgressModual();
  CProgressModual(const CProgressModual&) = delete;
  CProgressModual& operator=(const CProgressModual&) = delete;
};
