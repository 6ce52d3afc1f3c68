// The library-wide lock: a thread may take it again while it holds it, other
// threads wait until the last release (or the release of every level), and
// a thread that does not hold it releases nothing.
#include "libs/datafile/api_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

TEST(KxdbApiLock, NestsPerThreadAndExcludesOthers) {
    long shared = 0;  // changed only under the lock
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 5000; ++i) {
                kxdb::ApiLock(1);
                kxdb::ApiLock(1);  // an export calling an export
                const long seen = shared;
                kxdb::ApiLock(0);
                shared = seen + 1;  // still held at the outer level
                if (i % 2)
                    kxdb::ApiLock(0);
                else
                    kxdb::ApiLock(2);  // every level at once
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(shared, 4 * 5000);

    // A release by a thread that does not hold the lock leaves it held.
    kxdb::ApiLock(1);
    std::atomic<bool> taken{false};
    std::thread other([&taken] {
        kxdb::ApiLock(0);
        kxdb::ApiLock(2);
        kxdb::ApiLock(1);
        taken = true;
        kxdb::ApiLock(0);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(taken.load());
    kxdb::ApiLock(0);
    other.join();
    EXPECT_TRUE(taken.load());
    EXPECT_EQ(kxdb::ApiLock(7), 5);  // an unknown mode answers mode - 2
}
