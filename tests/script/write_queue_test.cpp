// The dump writes' queue: done in the order put, all of them done when finish returns,
// a put after finish still done, and a slow write holding back the one who puts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "frontends/script/write_queue.h"

namespace {

using frontends::script::WriteQueue;

TEST(WriteQueue, DoesEveryWorkInTheOrderPutAndAllOfItByFinish) {
    std::vector<int> done;  // only the queue's thread touches it until finish
    WriteQueue queue(4);
    for (int i = 0; i < 100; ++i) queue.put([&done, i] { done.push_back(i); });
    queue.finish();
    ASSERT_EQ(done.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(done[i], i);

    queue.put([&done] { done.push_back(100); });
    queue.finish();
    EXPECT_EQ(done.size(), 101u);
}

TEST(WriteQueue, APutWaitsWhileTheMostAreWaiting) {
    std::atomic<bool> go{false};
    std::atomic<int> started{0};
    WriteQueue queue(2);
    queue.put([&] {
        ++started;
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    queue.put([&] { ++started; });
    std::atomic<bool> third_put{false};
    std::thread putter([&] {
        queue.put([&] { ++started; });
        third_put = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(third_put);
    go = true;
    putter.join();
    queue.finish();
    EXPECT_EQ(started, 3);
}

}  // namespace
