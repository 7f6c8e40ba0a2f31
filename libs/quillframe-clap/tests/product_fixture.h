// The test product's plug-in file, loaded through the test host, with one
// instance made by its factory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "module/hooks.h"
#include "test-host/test_host.h"

namespace clap_test {

// Must equal the ID of the test product, or create() finds nothing to make.
inline constexpr char kProductId[] = "labs.orvane.test-product";

struct Product {
  // Declared first so the library loads before the constructor looks up symbols and is unloaded
  // last.
  test_host::Library lib{TEST_PRODUCT_PATH};
  test_host::Host host;
  const quillframe_clap::abi::PluginFactory* factory = nullptr;
  test_product::UseTable use_table = nullptr;
  test_product::Edit edit = nullptr;
  test_product::HoldEditor hold = nullptr;
  test_product::ModelValue model_value = nullptr;
  test_product::Facts facts = nullptr;
  test_product::UiStateOf ui_state = nullptr;
  test_product::EngineValue engine_value = nullptr;

  Product() {
    factory = lib.factory();
    // Each hook is looked up by the name of its extern "C" function in the test product and cast
    // to its hooks.h type.
    use_table = reinterpret_cast<test_product::UseTable>(lib.symbol("test_product_use_table"));
    edit = reinterpret_cast<test_product::Edit>(lib.symbol("test_product_edit"));
    hold = reinterpret_cast<test_product::HoldEditor>(lib.symbol("test_product_hold_editor"));
    model_value = reinterpret_cast<test_product::ModelValue>(lib.symbol("test_product_model_value"));
    facts = reinterpret_cast<test_product::Facts>(lib.symbol("test_product_facts"));
    ui_state = reinterpret_cast<test_product::UiStateOf>(lib.symbol("test_product_ui_state"));
    engine_value = reinterpret_cast<test_product::EngineValue>(lib.symbol("test_product_engine_value"));
  }

  // Creates an instance against the test host; it still needs init() before use.
  const quillframe_clap::abi::Plugin* create() { return factory->create_plugin(factory, host.raw(), kProductId); }

  template <class Ext>
  const Ext* ext(const quillframe_clap::abi::Plugin* p, const char* id) {
    return static_cast<const Ext*>(p->get_extension(p, id));
  }

  // True if any logged message contains the text as a substring.
  bool logged(std::string_view text) const {
    for (const auto& [severity, message] : host.record.logs)
      if (message.find(text) != std::string::npos) return true;
    return false;
  }
};

// An initialised instance of the test product; destroyed with the fixture.
struct Instance : ::testing::Test {
  Product product;
  const quillframe_clap::abi::Plugin* plugin = nullptr;
  const quillframe_clap::abi::PluginParams* params = nullptr;

  void SetUp() override {
    // Loading and factory lookup happen in Product's constructor, so failures surface here with
    // the library's own error.
    ASSERT_TRUE(product.lib.loaded()) << product.lib.error();
    ASSERT_NE(product.factory, nullptr);
    plugin = product.create();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->init(plugin));
    params = product.ext<quillframe_clap::abi::PluginParams>(plugin, quillframe_clap::abi::kExtParams);
    ASSERT_NE(params, nullptr);
  }
  void TearDown() override {
    // Destroys only an instance that was created; a failed SetUp may leave it null.
    if (plugin != nullptr) plugin->destroy(plugin);
  }

  // Records a test failure and returns -1 when the host call fails.
  double value_of(std::uint32_t id) {
    double v = -1.0;
    EXPECT_TRUE(params->get_value(plugin, id, &v));
    return v;
  }
  void timer_tick() {
    const auto* timer =
        product.ext<quillframe_clap::abi::PluginTimerSupport>(plugin, quillframe_clap::abi::kExtTimerSupport);
    // Calls the timer callback with timer id 1.
    timer->on_timer(plugin, 1);
  }
};

}  // namespace clap_test
