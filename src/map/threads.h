// The map's work on several threads, and on one when no other can start.
#pragma once

#include <functional>

// How many threads to use for work in slices: the processors this process
// may run on, at most most.
unsigned MapThreads(unsigned most);

// Calls work(i) on threads at once, i from 0 to threads - 1, this thread
// doing work(0), and returns once all are done. A thread that cannot start
// (a limit on processes, no memory for its stack) is done without: the
// work must take its slices from a shared counter, so that the threads that
// run do it all. work must not throw.
void OnThreads(unsigned threads, const std::function<void(unsigned)>& work);
