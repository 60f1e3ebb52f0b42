#pragma once

#include <functional>
#include <thread>

// A piece of work run on a thread of its own, beside the caller's, while the
// caller goes on with something else. wait() returns once the work has ended,
// and so does the destructor: a SideJob never outlives the work it started.
//
// When the system has no thread to give, the work runs on the caller's thread
// inside the constructor instead. Either way it has run by the time wait()
// returns; only the time it takes is no longer shared.
class SideJob {
public:
    explicit SideJob(const std::function<void()> &work);
    ~SideJob() { wait(); }
    SideJob(SideJob &&other) noexcept = default;
    SideJob &operator=(SideJob &&) = delete;
    SideJob(const SideJob &) = delete;
    SideJob &operator=(const SideJob &) = delete;

    void wait();

    // How a job's thread is started. The system's own way by default; a test
    // puts in one that fails as the system does when it has no thread to
    // give. Returns the one it replaces.
    using ThreadStart = std::thread (*)(const std::function<void()> &work);
    static ThreadStart setThreadStart(ThreadStart start);

private:
    std::thread m_thread;
};
