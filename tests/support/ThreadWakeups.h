#pragma once

// The threads of this process as Linux reports them in /proc/self/task: found by name, and how often each
// went to sleep and was woken (its voluntary context switches); a bounded wait for a thread to end; and
// threads kept on one CPU, where races with a thread that is being stopped come out the same way each time.
// Plain C++.

#include <dirent.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace threadwatch
{

// Ids of the threads called `name` (Linux keeps the first 15 characters of a thread's name).
inline std::vector<int> threadsNamed (const std::string& name)
{
    std::vector<int> ids;
    if (DIR* dir = opendir ("/proc/self/task"))
    {
        while (const dirent* entry = readdir (dir))
        {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream comm (std::string ("/proc/self/task/") + entry->d_name + "/comm");
            std::string line;
            if (std::getline (comm, line) && line == name)
                ids.push_back (std::atoi (entry->d_name));
        }
        closedir (dir);
    }
    return ids;
}

// The one thread called `name`, or -1 when there is none or several for a second. A thread's name is its
// creator's until it names itself, so a thread that another has just started may briefly carry its name.
inline int onlyThreadNamed (const std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto ids = threadsNamed (name);
        if (ids.size() == 1)
            return ids.front();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return -1;
}

// Times the thread has slept and been woken so far; -1 once it has ended.
inline long wakeUps (int tid)
{
    std::ifstream status ("/proc/self/task/" + std::to_string (tid) + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline (status, line);)
        if (line.compare (0, key.size(), key) == 0)
            return std::atol (line.c_str() + key.size());
    return -1;
}

// The thread's wake-ups per second over `span` while `tick` runs every 10 ms on the calling thread, as a
// host's audio thread would.
inline double wakeUpsPerSecondWhile (int tid, std::chrono::milliseconds span, const std::function<void()>& tick)
{
    const long before = wakeUps (tid);
    const auto start = std::chrono::steady_clock::now();
    for (auto next = start; next < start + span; next += std::chrono::milliseconds (10))
    {
        tick();
        std::this_thread::sleep_until (next + std::chrono::milliseconds (10));
    }
    return (double) (wakeUps (tid) - before) / std::chrono::duration<double> (span).count();
}

// Runs `end` on another thread and waits for it. One that has not come back after `bound` is stuck for good
// (what it waits for sleeps on): `what` is printed as a failure and the process ends, as the stuck thread
// cannot be joined.
inline void endWithin (const std::function<void()>& end, std::chrono::seconds bound, const char* what)
{
    auto done = std::async (std::launch::async, end);
    if (done.wait_for (bound) != std::future_status::ready)
    {
        std::printf ("FAILED: %s did not come back within %d s\n", what, (int) bound.count());
        std::fflush (stdout);
        std::_Exit (1);
    }
}

// While it lives, the thread that made it and every thread started from it run on the one CPU it runs on
// now. A thread woken there tends to run before its waker goes on, so a thread that is woken first and
// told to stop just after sees the wake but not the stop: a race that several CPUs lose only now and then.
class OnOneCpu
{
public:
    OnOneCpu()
    {
        sched_getaffinity (0, sizeof (before), &before);
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET ((size_t) std::max (0, sched_getcpu()), &one);
        sched_setaffinity (0, sizeof (one), &one);
    }
    ~OnOneCpu() { sched_setaffinity (0, sizeof (before), &before); }
    OnOneCpu (const OnOneCpu&) = delete;
    OnOneCpu& operator= (const OnOneCpu&) = delete;

private:
    cpu_set_t before {};
};

} // namespace threadwatch
