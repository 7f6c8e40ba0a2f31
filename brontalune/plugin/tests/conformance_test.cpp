// The host conformance suite over the built brontalune.clap.
#include "test-host/conformance.h"

namespace {

using test_host::conformance::Conformance;
using test_host::conformance::Target;

INSTANTIATE_TEST_SUITE_P(Brontalune, Conformance,
                         ::testing::Values(Target{BRONTALUNE_CLAP_PATH, "labs.orvane.brontalune"}));

}  // namespace
