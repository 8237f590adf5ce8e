#pragma once
// Writes done on a thread of their own, one after another in the order they were put, so
// that a run goes on while the disk takes its files and they still take their names in
// the order it made them. Where the system gives no thread, each is done as it is put.
#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace frontends::script {

class WriteQueue {
public:
    // most_waiting: put() waits while this many are not done yet, so that a run that
    // makes files faster than the disk takes them holds only so many in memory.
    explicit WriteQueue(std::size_t most_waiting = 16) : most_waiting_(most_waiting) {}
    ~WriteQueue() { finish(); }
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    // The work runs after everything put before it. It must not throw.
    void put(std::function<void()> work);
    // Every work put is done and the thread has ended; a later put starts another.
    void finish() noexcept;

private:
    void run() noexcept;

    const std::size_t most_waiting_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> waiting_;
    bool busy_ = false;  // doing one taken from waiting_
    bool finishing_ = false;
    std::thread thread_;
};

// Signals stay with the thread that starts threads: each one start() makes holds them
// all, so that a wait a signal must end never sleeps through it on another thread.
template <typename Start>
auto with_signals_held(Start start) {
    sigset_t all{};
    sigset_t before{};
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    struct Restore {
        sigset_t mask;
        ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{before};
    return start();
}

}  // namespace frontends::script
