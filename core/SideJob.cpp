#include "SideJob.h"

#include <system_error>

SideJob::SideJob(const std::function<void()> &work) {
    try {
        m_thread = std::thread(work);
    } catch (const std::system_error &) {
        work(); // no thread to be had: here, then
    }
}

void SideJob::wait() {
    if (m_thread.joinable())
        m_thread.join();
}
