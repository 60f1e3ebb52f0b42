/*
 * Starts each job through a swappable thread-start function kept in an atomic, so a test can
 * replace it from any thread; when the start throws std::system_error, the constructor runs the
 * work inline instead.
 */
#include "SideJob.h"

#include <atomic>
#include <system_error>

namespace {

std::thread systemThreadStart(const std::function<void()> &work) { return std::thread(work); }

std::atomic<SideJob::ThreadStart> threadStart = systemThreadStart;

} // namespace

SideJob::ThreadStart SideJob::setThreadStart(ThreadStart start) {
    return threadStart.exchange(start ? start : systemThreadStart);
}

SideJob::SideJob(const std::function<void()> &work) {
    try {
        m_thread = threadStart.load()(work);
    } catch (const std::system_error &) {
        work(); // no thread to be had: here, then
    }
}

void SideJob::wait() {
    if (m_thread.joinable())
        m_thread.join();
}
