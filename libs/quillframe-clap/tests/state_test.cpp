// The state blob: its layout, what every version reads back, refusal of
// damaged blobs without trusting their counts, and the host stream helpers.
#include "quillframe-clap/state.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "test-host/test_host.h"

namespace {

namespace abi = quillframe_clap::abi;
namespace state = quillframe_clap::state;
using quillframe_model::param::ParamSpec;
using state::DecodeError;
using Bytes = std::vector<std::uint8_t>;

// Only name, default and id are set; every other field keeps its ParamSpec default.
ParamSpec row(std::uint32_t id, float def) {
  ParamSpec s;
  s.name = "P";
  s.default_value = def;
  s.id = id;
  return s;
}

// Ids differ from rows so that a mix-up shows.
const std::array<ParamSpec, 4> kTable = {row(10, 0.1f), row(11, 0.2f), row(13, 0.3f), row(12, 0.4f)};

// Built on first use and shared by every test. Decoding maps stored ids to rows through it; for
// example, id 12 is row 3 and id 13 is row 2.
const quillframe_clap::params::ParamIds& ids() {
  static const auto made = quillframe_clap::params::ParamIds::create(kTable);
  return made.value();
}

// Little-endian blob builder for hand-made blobs.
struct Blob {
  // Helpers append in call order and return *this so a blob reads as one chain.
  Bytes b;
  Blob& raw(std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Blob& u16(std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
  }
  Blob& u32(std::uint32_t v) {
    // The low byte is written first, matching the little-endian layout.
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<std::uint8_t>(v >> s));
    return *this;
  }
  Blob& f32(float v) { return u32(std::bit_cast<std::uint32_t>(v)); }
  // Four magic bytes, a version and a record count: 12 bytes in all, which is where records begin.
  Blob& header(std::uint32_t version, std::uint32_t n) { return raw("QFST").u32(version).u32(n); }
  Blob& record(std::uint32_t id, float v) { return u32(id).f32(v); }
  // A u16 byte length followed by the raw bytes, with no terminator.
  Blob& text(std::string_view s) { return u16(static_cast<std::uint16_t>(s.size())).raw(s); }
};

// A refusal is reported as a test failure and an empty Decoded is returned, so the test keeps
// running on empty results.
state::Decoded decoded(const Bytes& blob) {
  auto r = state::decode(blob, ids());
  if (const auto* e = std::get_if<DecodeError>(&r)) {
    ADD_FAILURE() << "refused: " << *e;
    return {};
  }
  return std::get<state::Decoded>(std::move(r));
}

// Returns the decode error, or nothing when the blob was accepted.
std::optional<DecodeError> refusal(const Bytes& blob) {
  auto r = state::decode(blob, ids());
  if (const auto* e = std::get_if<DecodeError>(&r)) return *e;
  return std::nullopt;
}

// One value is empty, to cover zero-length text. kValues holds one value per row of kTable.
const state::UiPairs kPairs = {{"page.osc", "1"}, {"preset.name", "Bell \xC3\xA9"}, {"preset.comment", ""}};
const std::array<float, 4> kValues = {0.5f, -3.0f, 7.25f, 1.0f};

TEST(StateBlob, EncodeWritesVersionThreeByteForByte) {
  // The records follow table rows, each carrying that row's id. Then come the zoom, the pair count
  // and each key and value as length-prefixed text.
  const Bytes got = state::encode(kTable, kValues, {{"k", "vv"}}, 1.25f);
  Blob want;
  want.header(3, 4).record(10, 0.5f).record(11, -3.0f).record(13, 7.25f).record(12, 1.0f);
  want.f32(1.25f).u32(1).text("k").text("vv");
  EXPECT_EQ(got, want.b);
}

TEST(StateBlob, RoundTripGivesValuesByRowPairsAndZoom) {
  const state::Decoded d = decoded(state::encode(kTable, kValues, kPairs, 1.5f));
  // Ids come back as row indices, so the records for 10, 11, 13 and 12 read as rows 0 to 3.
  const std::vector<std::pair<std::uint32_t, float>> want = {{0, 0.5f}, {1, -3.0f}, {2, 7.25f}, {3, 1.0f}};
  EXPECT_EQ(d.values, want);
  EXPECT_EQ(d.pairs, kPairs);
  EXPECT_EQ(d.zoom, 1.5f);
}

TEST(StateBlob, OlderVersionsRead) {
  // Version 1: records only; N = 0 is a valid, empty state.
  state::Decoded v1 = decoded(Blob().header(1, 0).b);
  // Version 1 has no zoom field, so no zoom is read.
  EXPECT_TRUE(v1.values.empty());
  EXPECT_FALSE(v1.zoom);
  EXPECT_TRUE(v1.pairs.empty());
  v1 = decoded(Blob().header(1, 1).record(12, 0.75f).b);
  EXPECT_EQ(v1.values, (std::vector<std::pair<std::uint32_t, float>>{{3, 0.75f}}));
  EXPECT_FALSE(v1.zoom);

  // Version 2: records and zoom, no pairs; later bytes are ignored.
  const state::Decoded v2 = decoded(Blob().header(2, 1).record(10, 0.5f).f32(2.0f).raw("junk").b);
  EXPECT_EQ(v2.values.size(), 1u);
  EXPECT_EQ(v2.zoom, 2.0f);
  EXPECT_TRUE(v2.pairs.empty());

  Bytes v3 = state::encode(kTable, kValues, kPairs, 1.0f);
  // Version 3 likewise ignores bytes after the last pair.
  v3.insert(v3.end(), {1, 2, 3});
  EXPECT_EQ(decoded(v3).pairs, kPairs);
}

TEST(StateBlob, UnknownIdsAreDroppedAndValuesKeptAsStored) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Ids 99 and kInvalidId have no row and are dropped. 1e9 and NaN are kept unclamped. The second
  // record for id 13 adds a second entry for row 2. The trailing f32 is the version-2 zoom.
  const state::Decoded d = decoded(Blob()
                                       .header(2, 5)
                                       .record(99, 1.0f)
                                       .record(abi::kInvalidId, 1.0f)
                                       .record(13, 1e9f)
                                       .record(10, nan)
                                       .record(13, -1.0f)
                                       .f32(1.0f)
                                       .b);
  ASSERT_EQ(d.values.size(), 3u);
  EXPECT_EQ(d.values[0], (std::pair<std::uint32_t, float>{2, 1e9f}));
  EXPECT_EQ(d.values[1].first, 0u);
  EXPECT_TRUE(std::isnan(d.values[1].second));
  EXPECT_EQ(d.values[2], (std::pair<std::uint32_t, float>{2, -1.0f}));  // record order, repeats kept
}

TEST(StateBlob, ZoomSnapsToTheNearestStep) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float stored;
    std::optional<float> zoom;
  };
  // Ties go to the lower step: 1.125, halfway between 1.0 and 1.25, reads 1.0, and 1.75, halfway
  // between 1.5 and 2.0, reads 1.5. Finite values outside the range become 0.75 or 2.0. Infinities
  // and NaN give no zoom.
  const Case cases[] = {{1.3f, 1.25f},   {1.125f, 1.0f}, {1.375f, 1.25f}, {1.75f, 1.5f}, {0.1f, 0.75f},
                        {-4.0f, 0.75f},  {9.0f, 2.0f},   {0.75f, 0.75f},  {inf, {}},     {-inf, {}},
                        {std::numeric_limits<float>::quiet_NaN(), {}}};
  for (const Case& c : cases) {
    // Version 3 needs a pair count after the zoom, hence u32(0).
    EXPECT_EQ(decoded(Blob().header(2, 0).f32(c.stored).b).zoom, c.zoom) << c.stored;
    EXPECT_EQ(decoded(Blob().header(3, 0).f32(c.stored).u32(0).b).zoom, c.zoom) << c.stored;
  }
}

TEST(StateBlob, DamagedBlobsAreRefusedWithTheirReason) {
  const DecodeError magic = DecodeError::bad_magic(), cut = DecodeError::truncated();
  struct Case {
    const char* what;
    Bytes blob;
    DecodeError error;
  };
  // Fewer than four bytes or other magic gives bad_magic, and any later shortfall gives truncated.
  // A count of 0xFFFFFFFF with almost nothing behind it must also read as truncated. The version 4
  // blob has a full version 3 shape, so only the number is refused.
  const Case cases[] = {
      {"empty", {}, magic},
      {"three bytes", Blob().raw("QFS").b, magic},
      {"other magic", Blob().raw("QFSX").u32(3).u32(0).b, magic},
      {"magic and four bytes", Blob().raw("QFST").u32(3).b, cut},
      {"version 0", Blob().header(0, 0).b, DecodeError::unsupported_version(0)},
      {"version 4", Blob().header(4, 0).f32(1).u32(0).b, DecodeError::unsupported_version(4)},
      {"version 2 without zoom", Blob().header(2, 0).b, cut},
      {"one record short", Blob().header(2, 2).record(10, 0).f32(1).b, cut},
      {"record cut short", Blob().header(1, 1).u32(10).u16(0).b, cut},
      {"huge record count", Blob().header(3, 0xFFFFFFFF).f32(1).u32(0).b, cut},
      {"version 3 without pair count", Blob().header(3, 0).f32(1).b, cut},
      {"huge pair count", Blob().header(3, 0).f32(1).u32(0xFFFFFFFF).b, cut},
      {"key length past the end", Blob().header(3, 0).f32(1).u32(1).u16(5).raw("abc").b, cut},
      {"value length past the end", Blob().header(3, 0).f32(1).u32(1).text("k").u16(3).raw("ab").b, cut},
      {"value length cut", Blob().header(3, 0).f32(1).u32(1).text("k").raw("\x01").b, cut},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(c.blob), c.error) << c.what;

  EXPECT_EQ(magic.text(), "not quillframe state (bad magic)");
  EXPECT_EQ(cut.text(), "state is truncated");
  EXPECT_EQ(DecodeError::unsupported_version(0).text(), "state version 0 is newer than this build supports (3)");
  EXPECT_EQ(DecodeError::unsupported_version(4).text(), "state version 4 is newer than this build supports (3)");
}

// Pairs are refused past what an editor writes, before they take memory,
// while a blob at both limits still loads.
TEST(StateBlob, EditorPartIsBoundedInPairsAndText) {
  // Builds the editor part alone: a pair count, then keys of key_bytes 'k' bytes with empty
  // values. decode_ui reads it from offset 0.
  auto pairs_blob = [](std::size_t count, std::size_t key_bytes) {
    Blob b;
    b.u32(static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) b.text(std::string(key_bytes, 'k')).text("");
    return b.b;
  };
  auto refusal_of = [](const Bytes& b) -> std::optional<DecodeError> {
    auto r = state::decode_ui(b, 0);
    if (const auto* e = std::get_if<DecodeError>(&r)) return *e;
    return std::nullopt;
  };
  const std::size_t long_keys = state::kMaxUiText / 0xFFFF;  // that many 65535-byte keys fit
  // Integer division means long_keys keys of 65535 bytes stay within kMaxUiText, while one more
  // key passes it.
  EXPECT_EQ(refusal_of(pairs_blob(state::kMaxUiPairs, 0)), std::nullopt);
  EXPECT_EQ(refusal_of(pairs_blob(state::kMaxUiPairs + 1, 0)), DecodeError::too_large());
  EXPECT_EQ(refusal_of(pairs_blob(long_keys, 0xFFFF)), std::nullopt);
  EXPECT_EQ(refusal_of(pairs_blob(long_keys + 1, 0xFFFF)), DecodeError::too_large());
  // Bad bytes count as the replacement characters they become: 22 keys of
  // 65535 bytes are 1.4 MB in the blob and 4.3 MB once decoded.
  Blob bad;
  bad.u32(22);
  for (int i = 0; i < 22; ++i) bad.text(std::string(0xFFFF, '\xFF')).text("");
  EXPECT_EQ(refusal_of(bad.b), DecodeError::too_large());
  EXPECT_EQ(DecodeError::too_large().text(), "state's editor part is too large");
}

TEST(StateBlob, EveryTruncationOfAValidBlobIsRefused) {
  // Each version is made from one version 3 blob by rewriting the low byte of the version at
  // offset 4. Versions 1 and 2 ignore the bytes they do not use.
  for (std::uint32_t version : {1u, 2u, 3u}) {
    Bytes full = state::encode(kTable, kValues, kPairs, 1.25f);
    full[4] = static_cast<std::uint8_t>(version);
    // Version 1 uses the 12-byte header plus four 8-byte records, 44 bytes. Version 2 adds the
    // 4-byte zoom, 48 bytes. Version 3 uses every byte.
    const std::size_t used = version == 1 ? 12 + 8 * 4 : version == 2 ? 16 + 8 * 4 : full.size();
    ASSERT_FALSE(refusal(full)) << version;
    for (std::size_t len = 0; len < used; ++len) {
      const auto e = refusal(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len)));
      ASSERT_TRUE(e) << "version " << version << ", " << len << " bytes";
      // A cut shorter than the magic is bad_magic; every longer cut is truncated.
      EXPECT_EQ(*e, len < 4 ? DecodeError::bad_magic() : DecodeError::truncated()) << len;
    }
  }
}

TEST(StateBlob, PairCountAtAnyOffset) {
  // Two pairs: "a" to "b", and an empty key to a four-byte character.
  const Bytes blob = Blob().u32(2).text("a").text("b").text("").text("\xF0\x9F\x8E\xB9").b;
  const auto pairs = std::get<state::UiPairs>(state::decode_ui(blob, 0));
  EXPECT_EQ(pairs, (state::UiPairs{{"a", "b"}, {"", "\xF0\x9F\x8E\xB9"}}));
  // A start offset at or past the end is refused as truncated.
  EXPECT_EQ(std::get<DecodeError>(state::decode_ui(blob, blob.size())), DecodeError::truncated());
  EXPECT_EQ(std::get<DecodeError>(state::decode_ui(blob, blob.size() + 10)), DecodeError::truncated());
}

TEST(StateBlob, InvalidUtf8BecomesReplacementCharacters) {
  // r is the three-byte UTF-8 replacement character U+FFFD.
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string stored, read;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xFF", r},
      {"a\xE2\x82", "a" + r},             // a cut three-byte character is one replacement
      {"\xE2\x82" "b", r + "b"},
      {"\xC0\xAF", r + r},                // overlong
      {"\xED\xA0\x80", r + r + r},        // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"\x80x", r + "x"},
  };
  for (const Case& c : cases) {
    // The same text is stored as both key and value, and both must come back replaced alike.
    const Bytes blob = state::encode(kTable, kValues, {{c.stored, c.stored}}, 1.0f);
    const state::Decoded d = decoded(blob);
    ASSERT_EQ(d.pairs.size(), 1u);
    EXPECT_EQ(d.pairs[0].first, c.read) << c.stored;
    EXPECT_EQ(d.pairs[0].second, c.read) << c.stored;
  }
}

TEST(StateBlob, LongTextsAreCutAtACharacterBoundary) {
  struct Case {
    std::string unit;
    std::size_t stored;
  };
  // The stored length is the most whole units within 65535 bytes. Because 65535 is odd, two-byte
  // units stop at 65534, and 16383 four-byte units stop at 65532. Three-byte units fit exactly.
  const Case cases[] = {{"a", 65535}, {"\xC3\xA9", 65534}, {"\xE2\x82\xAC", 65535}, {"\xF0\x9F\x8E\xB9", 65532}};
  for (const Case& c : cases) {
    std::string text;
    while (text.size() < 70000) text += c.unit;
    const state::Decoded d = decoded(state::encode(kTable, kValues, {{text, text}}, 1.0f));
    ASSERT_EQ(d.pairs.size(), 1u);
    EXPECT_EQ(d.pairs[0].first, text.substr(0, c.stored)) << c.unit;
    EXPECT_EQ(d.pairs[0].second, text.substr(0, c.stored)) << c.unit;
  }
  // A text of exactly 65535 bytes is kept whole.
  const std::string exact(65535, 'x');
  EXPECT_EQ(decoded(state::encode(kTable, kValues, {{exact, ""}}, 1.0f)).pairs[0].first, exact);
}

// --- Host streams ------------------------------------------------------------

// A stream whose read answers with a scripted count.
struct Scripted {
  // in and out share answers and next. Each call returns the next answer whatever size was asked,
  // and 0 once the answers run out.
  std::vector<std::int64_t> answers;
  std::size_t next = 0;
  abi::InputStream in{this, [](const abi::InputStream* s, void*, std::uint64_t) -> std::int64_t {
                        auto* self = static_cast<Scripted*>(s->ctx);
                        return self->next < self->answers.size() ? self->answers[self->next++] : 0;
                      }};
  abi::OutputStream out{this, [](const abi::OutputStream* s, const void*, std::uint64_t) -> std::int64_t {
                          auto* self = static_cast<Scripted*>(s->ctx);
                          return self->next < self->answers.size() ? self->answers[self->next++] : 0;
                        }};
};

// Byte i holds i * 7 truncated to eight bits, so neighbouring bytes differ and dropped or repeated
// chunks show in the comparison.
Bytes counting(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7);
  return b;
}

TEST(StateStream, ReadTakesShortReadsToTheEnd) {
  // For every chunk size, read_stream must keep reading until the stream ends and return the
  // source unchanged.
  for (std::size_t chunk : {0u, 1u, 3u, 4096u}) {
    test_host::InputStream s(counting(200000));
    s.chunk = chunk;
    auto r = state::read_stream(*s.get());
    ASSERT_TRUE(r.ok()) << chunk;
    EXPECT_EQ(*r, s.data);
  }
  test_host::InputStream empty({});
  // An empty stream reads as empty bytes, not as an error.
  EXPECT_TRUE(state::read_stream(*empty.get())->empty());
}

TEST(StateStream, ReadFailures) {
  test_host::InputStream failing(counting(1000));
  failing.chunk = 100;
  failing.fail_at = 300;
  auto r = state::read_stream(*failing.get());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "could not read state");

  // The second answer claims 1 << 30 bytes, more than any read could have asked for.
  Scripted liar{{10, 1 << 30}};  // claims more than it was asked for
  r = state::read_stream(liar.in);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "could not read state");
}

TEST(StateStream, ReadStopsAtTheSizeLimit) {
  // A stream that never ends must be cut off with an error rather than read forever.
  test_host::InputStream endless({});
  endless.endless = true;
  auto r = state::read_stream(*endless.get());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "could not read state");

  // Exactly kMaxStateBytes is accepted; one byte more is refused.
  test_host::InputStream exact(Bytes(state::kMaxStateBytes, 1));
  r = state::read_stream(*exact.get());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->size(), state::kMaxStateBytes);

  test_host::InputStream over(Bytes(state::kMaxStateBytes + 1, 1));
  EXPECT_FALSE(state::read_stream(*over.get()).ok());
}

TEST(StateStream, WriteTakesShortWritesAndRefusesBadCounts) {
  const Bytes data = counting(1000);
  test_host::OutputStream good;
  ASSERT_TRUE(state::write_stream(*good.get(), data).ok());
  EXPECT_EQ(good.bytes, data);

  // 400 + 400 + 200 = 1000 bytes, taken in three calls.
  Scripted partial{{400, 400, 200}};
  EXPECT_TRUE(state::write_stream(partial.out, data).ok());
  EXPECT_EQ(partial.next, 3u);

  // Refused answers: a negative count, zero (no progress), 1001 for 1000 bytes, and 2 when only 1
  // byte remains.
  const std::vector<std::vector<std::int64_t>> failing = {{-1}, {0}, {400, 0}, {400, -5}, {1001}, {999, 2}};
  for (const auto& answers : failing) {
    Scripted s{answers};
    const auto st = state::write_stream(s.out, data);
    ASSERT_FALSE(st.ok()) << answers.size();
    EXPECT_EQ(st.error(), "could not write state");
  }

  test_host::OutputStream full;
  full.fail_after = 0;
  EXPECT_FALSE(state::write_stream(*full.get(), data).ok());
  EXPECT_TRUE(state::write_stream(*full.get(), {}).ok());  // nothing to write: no call
}

}  // namespace
