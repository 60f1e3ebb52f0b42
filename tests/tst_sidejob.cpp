#include "SideJob.h"
#include "TestSupport.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// A flag that one thread raises and others wait for, up to a deadline far
// beyond any loaded machine: a wait that runs out means it was never raised.
class Flag {
public:
    void raise() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_raised = true;
        }
        m_changed.notify_all();
    }
    bool waitFor() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_raised; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_raised = false;
};

} // namespace

class TestSideJob : public QObject {
    Q_OBJECT

private slots:
    // Jobs run at the same time as each other and as their starter: each of
    // two jobs waits for the other to have begun, which jobs run one after the
    // other inside their constructors never see.
    void jobsRunSideBySide() {
        Flag firstBegun, secondBegun;
        std::atomic<bool> firstMet = false, secondMet = false;
        {
            SideJob first([&] {
                firstBegun.raise();
                firstMet = secondBegun.waitFor();
            });
            SideJob second([&] {
                secondBegun.raise();
                secondMet = firstBegun.waitFor();
            });
        }
        QVERIFY(firstMet);
        QVERIFY(secondMet);
    }

    // The work has ended by the time wait() returns, and by the end of the
    // job's scope without it. The work takes a while after it is let go, so
    // that a wait that returns early finds it unfinished.
    void waitReturnsOnceTheWorkHasEnded_data() {
        // clang-format off
        QTest::addColumn<QString>("how");
        QTest::newRow("wait()") << "wait";
        QTest::newRow("end of scope") << "scope";
        // clang-format on
    }
    void waitReturnsOnceTheWorkHasEnded() {
        QFETCH(QString, how);
        Flag go;
        std::atomic<bool> ended = false;
        const auto work = [&] {
            go.waitFor();
            // Not a wait for anything: the work's own length.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ended = true;
        };
        if (how == QLatin1String("wait")) {
            SideJob job(work);
            go.raise();
            job.wait();
            QVERIFY(ended);
        } else {
            {
                SideJob job(work);
                go.raise();
            }
            QVERIFY(ended);
        }
    }

    // With no thread to be had, the work runs in place: on the caller's
    // thread, whole by the time the job is made, and neither wait() nor the
    // end of the job's scope fails.
    void noThreadRunsTheWorkInPlace() {
        struct NoThreads {
            SideJob::ThreadStart systems = SideJob::setThreadStart([](const std::function<void()> &) -> std::thread {
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            });
            ~NoThreads() { SideJob::setThreadStart(systems); }
        } noThreads;
        std::thread::id ranOn;
        int runs = 0;
        {
            SideJob job([&] {
                ranOn = std::this_thread::get_id();
                ++runs;
            });
            QCOMPARE(runs, 1);
            QVERIFY(ranOn == std::this_thread::get_id());
            job.wait();
        }
        QCOMPARE(runs, 1);
    }
};

TESSALY_TEST_MAIN(TestSideJob)
#include "tst_sidejob.moc"
