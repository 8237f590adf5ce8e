#pragma once
// Work started on a thread of its own, so that disk flushes and the printout pages
// overlap; where the system gives no more threads, the same work is done when its result
// is asked for. A future's destructor waits for its thread: none outlives its owner.
#include <future>
#include <system_error>
#include <utility>

namespace frontends::script {

// work is copied for the thread, kept for the fallback: give it references or small
// values.
template <typename Work>
auto soon(Work work) {
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::move(work));
    }
}

}  // namespace frontends::script
