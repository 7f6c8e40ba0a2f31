/*
 * Tests the two tick sources an instance can use: HostTimer registers a timer with the host and
 * unregisters it exactly once, and CallbackTimer keeps asking the host for callbacks until it is
 * released. Both tests drive a test_host::Host and check what it recorded.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "quillframe-clap/host.h"
#include "test-host/test_host.h"

namespace {

using quillframe_clap::CallbackTimer;
using quillframe_clap::HostRef;
using quillframe_clap::HostTimer;

TEST(HostTimer, IsUnregisteredWhenReleasedAndOnlyOnce) {
  test_host::Host host;
  const HostRef ref(host.raw(), "labs.orvane.test-product");
  {
    std::optional<HostTimer> timer = HostTimer::create(ref, 16);
    ASSERT_TRUE(timer);
    EXPECT_EQ(host.record.timers_registered, std::vector<std::uint32_t>{16});
    // Resetting the moved-from optional destroys a moved-from HostTimer, which must not
    // unregister; the registration goes with the move.
    std::optional<HostTimer> moved = std::move(timer);
    timer.reset();
    EXPECT_TRUE(host.record.timers_unregistered.empty());
    // The explicit unregister plus the destructor at the end of the scope must still give a single
    // unregister of id 1.
    moved->unregister();
  }
  EXPECT_EQ(host.record.timers_unregistered, std::vector<quillframe_clap::abi::clap_id>{1});
  { auto again = HostTimer::create(ref, 16); }
  EXPECT_EQ(host.record.timers_unregistered, (std::vector<quillframe_clap::abi::clap_id>{1, 2}));

  // Without timer support, create gives an empty optional.
  host.offer_timer = false;
  EXPECT_FALSE(HostTimer::create(ref, 16));
}

// The tick for hosts without timers asks for callbacks until it is
// released, and not after.
TEST(CallbackTimer, AsksForCallbacksUntilReleased) {
  test_host::Host host;
  const HostRef ref(host.raw(), "labs.orvane.test-product");
  auto timer = CallbackTimer::start(ref, 2);
  ASSERT_NE(timer, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (host.callbacks_asked.load() < 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The loop waits up to 2 seconds for at least three requests, sleeping 1 ms between checks.
  EXPECT_GE(host.callbacks_asked.load(), 3);
  timer.reset();
  // After release, 20 ms of waiting must add no request, so the tick has stopped for good.
  const int asked = host.callbacks_asked.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(host.callbacks_asked.load(), asked);

  // A copy of the host table without request_callback leaves no way to ask for callbacks, so start
  // gives nullptr.
  quillframe_clap::abi::Host mute = *host.raw();
  mute.request_callback = nullptr;
  EXPECT_EQ(CallbackTimer::start(HostRef(&mute, "labs.orvane.test-product"), 2), nullptr);
}

}  // namespace
