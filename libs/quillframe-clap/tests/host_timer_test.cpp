#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "quillframe-clap/host.h"
#include "test-host/test_host.h"

namespace {

using quillframe_clap::HostRef;
using quillframe_clap::HostTimer;

TEST(HostTimer, IsUnregisteredWhenReleasedAndOnlyOnce) {
  test_host::Host host;
  const HostRef ref(host.raw(), "labs.orvane.test-product");
  {
    std::optional<HostTimer> timer = HostTimer::create(ref, 16);
    ASSERT_TRUE(timer);
    EXPECT_EQ(host.record.timers_registered, std::vector<std::uint32_t>{16});
    std::optional<HostTimer> moved = std::move(timer);
    timer.reset();
    EXPECT_TRUE(host.record.timers_unregistered.empty());
    moved->unregister();
  }
  EXPECT_EQ(host.record.timers_unregistered, std::vector<quillframe_clap::abi::clap_id>{1});
  { auto again = HostTimer::create(ref, 16); }
  EXPECT_EQ(host.record.timers_unregistered, (std::vector<quillframe_clap::abi::clap_id>{1, 2}));

  host.offer_timer = false;
  EXPECT_FALSE(HostTimer::create(ref, 16));
}

}  // namespace
