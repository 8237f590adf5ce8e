/*
 * Runs queued work in order on one thread, started by the first put and ended by finish, which
 * drains the queue first. The mutex guards the queue and its flags but not thread_, so put and
 * finish belong to one calling thread.
 */
#include "frontends/script/write_queue.h"

#include <system_error>
#include <utility>

namespace frontends::script {

void WriteQueue::put(std::function<void()> work) {
    if (!thread_.joinable()) {
        try {
            finishing_ = false;
            thread_ = with_signals_held([this] { return std::thread([this] { run(); }); });
        } catch (const std::system_error&) {
            work();
            return;
        }
    }
    std::unique_lock lock(mutex_);
    // The work in progress counts too: with a limit of 16, 15 waiting and one running hold put
    // back.
    changed_.wait(lock, [this] { return waiting_.size() + (busy_ ? 1 : 0) < most_waiting_; });
    waiting_.push_back(std::move(work));
    changed_.notify_all();
}

void WriteQueue::finish() noexcept {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void WriteQueue::run() noexcept {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !waiting_.empty() || finishing_; });
        if (waiting_.empty()) return;
        const std::function<void()> work = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        // Unlocked while working, so that put can add meanwhile.
        lock.unlock();
        work();
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace frontends::script
