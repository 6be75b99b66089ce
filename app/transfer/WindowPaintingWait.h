#pragma once
// Waiting for network work without freezing the window: the work runs on a
// worker thread of its own while the calling (window) thread goes on with
// its events, user input apart, so the window paints and the notice shows.

#include <functional>

// Runs one operation and returns once it ended.
using NetworkWait = std::function<void(const std::function<void()>& operation)>;

// Runs the operation on a new thread and handles this thread's events, user
// input excluded, until it ends; then joins it. The operation must end by
// itself (bounded by its own time-outs): nothing here cuts it short. It may
// use what the caller lent it by reference, which outlives the call; it
// never touches a widget. Without a thread it runs on this one.
void RunWhileWindowPaints(const std::function<void()>& operation);
