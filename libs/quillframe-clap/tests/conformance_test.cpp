// The host conformance suite over the test product's plug-in file.
#include "test-host/conformance.h"

namespace {

using test_host::conformance::Conformance;
using test_host::conformance::Target;

INSTANTIATE_TEST_SUITE_P(TestProduct, Conformance, ::testing::Values(Target{TEST_PRODUCT_PATH, "labs.orvane.test-product"}));

}  // namespace
