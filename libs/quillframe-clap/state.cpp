/*
 * Turns an instance's parameter values, editor zoom and editor key/value pairs into a
 * little-endian byte blob and back, and moves such blobs through host streams. encode writes
 * magic, version, one record per parameter, the zoom and the pairs. decode checks magic, version
 * and lengths before it reads, maps stored ids to table indices through ParamIds, and hands the
 * pair section to decode_ui. The get_ helpers read without bounds checks, so every caller first
 * proves the bytes exist. read_stream and write_stream loop over the host's partial reads and
 * writes.
 */
#include "quillframe-clap/state.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string_view>

#include "quillframe-base/utf8.h"
#include "quillframe-host-native/zoom.h"

namespace quillframe_clap::state {

namespace {

// The first four bytes of every blob. decode compares them before anything else, so data of
// another format fails as BadMagic and not as Truncated.
constexpr std::array<std::uint8_t, 4> kMagic = {'Q', 'F', 'S', 'T'};
// The largest length a u16 prefix can hold. put_text cuts each key and each value to it.
constexpr std::size_t kMaxText = 0xFFFF;
// The size of each host read request. read_stream asks for less when it nears kMaxStateBytes.
constexpr std::size_t kReadChunk = 64 * 1024;

// Low byte first: 0x1234 is written as 0x34, 0x12.
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Shifts of 0, 8, 16 and 24 emit the bytes low to high, so 0x01020304 becomes 04 03 02 01.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
// Stores the float's bit pattern, so NaN payloads and negative zero come back unchanged through
// get_f32.
void put_f32(std::vector<std::uint8_t>& out, float v) { put_u32(out, std::bit_cast<std::uint32_t>(v)); }

// Callers have checked that the bytes are there.
std::uint16_t get_u16(std::span<const std::uint8_t> b, std::size_t at) {
  // The shift promotes to int, so the high byte lands in bits 8 to 15 before the cast back to 16
  // bits.
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t get_u32(std::span<const std::uint8_t> b, std::size_t at) {
  // Each byte is widened to u32 before it is shifted, so the top byte's shift by 24 stays in
  // unsigned arithmetic.
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
float get_f32(std::span<const std::uint8_t> b, std::size_t at) { return std::bit_cast<float>(get_u32(b, at)); }

// At most 65535 bytes, ending on a character boundary.
void put_text(std::vector<std::uint8_t>& out, std::string_view text) {
  // The prefix is n, the count that cut returns, not text.size(), so the prefix always matches the
  // bytes inserted below.
  const std::size_t n = quillframe_base::utf8::cut(text, kMaxText);
  put_u16(out, static_cast<std::uint16_t>(n));
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

// Maps each kind to a message. Only UnsupportedVersion carries a number: the version read, shown
// beside kVersion.
std::string DecodeError::text() const {
  switch (kind) {
    case Kind::BadMagic:
      return "not quillframe state (bad magic)";
    case Kind::UnsupportedVersion:
      return "state version " + std::to_string(version) + " is newer than this build supports (" +
             std::to_string(kVersion) + ")";
    case Kind::TooLarge:
      return "state's editor part is too large";
    case Kind::Truncated:
      // Truncated falls through to the return after the switch, which also catches a Kind value
      // outside the four listed.
      break;
  }
  return "state is truncated";
}

std::ostream& operator<<(std::ostream& os, const DecodeError& e) { return os << e.text(); }

std::vector<std::uint8_t> encode(std::span<const ParamSpec> table, std::span<const float> values,
                                 const UiPairs& pairs, float zoom) {
  // The loop below reads values[i] for each table row, so the two spans must have the same length.
  quillframe_base::check(values.size() == table.size(), "state encode needs one value per parameter");
  std::vector<std::uint8_t> out;
  // 16 bytes cover magic, version, count and zoom, plus 8 per record. The pairs grow the vector
  // beyond this.
  out.reserve(16 + 8 * table.size());
  // Byte by byte: a range insert into the fresh vector trips a false
  // overflow warning in optimised builds.
  for (const std::uint8_t b : kMagic) out.push_back(b);
  // Always the newest version. decode accepts 1 through kVersion.
  put_u32(out, kVersion);
  put_u32(out, static_cast<std::uint32_t>(table.size()));
  // Records follow table order, so record i sits at offset 12 + 8i: the id at that offset and the
  // value 4 bytes later.
  for (std::size_t i = 0; i < table.size(); ++i) {
    put_u32(out, table[i].id);
    put_f32(out, values[i]);
  }
  // The zoom follows the records at 12 + 8N, where decode looks for it in versions 2 and up.
  put_f32(out, zoom);
  // The pair count sits at 16 + 8N; with one parameter that is offset 24.
  put_u32(out, static_cast<std::uint32_t>(pairs.size()));
  for (const auto& [key, value] : pairs) {
    put_text(out, key);
    put_text(out, value);
  }
  return out;
}

Decoding<Decoded> decode(std::span<const std::uint8_t> blob, const params::ParamIds& ids) {
  const std::size_t len = blob.size();
  // A blob shorter than the magic counts as BadMagic, not Truncated.
  if (len < 4 || !std::equal(kMagic.begin(), kMagic.end(), blob.begin())) return DecodeError::bad_magic();
  // 12 bytes cover magic, version and record count, which are read below with no further check.
  if (len < 12) return DecodeError::truncated();
  const std::uint32_t version = get_u32(blob, 4);
  // Version 0 and anything newer than kVersion are refused; the error keeps the number for its
  // message.
  if (version < 1 || version > kVersion) return DecodeError::unsupported_version(version);
  // Only versions 2 and up carry the 4-byte zoom after the records.
  const std::size_t zoom_size = version >= 2 ? 4 : 0;
  // len is at least 12 here, so len - 12 cannot wrap.
  if (len - 12 < zoom_size) return DecodeError::truncated();
  const std::size_t n = get_u32(blob, 8);
  // Dividing, rather than computing 8 * n, keeps a huge claimed count from overflowing. For
  // example, 40 bytes at version 2 gives (40 - 12 - 4) / 8 = 3, so n of at most 3 passes, and both
  // the records and the zoom then fit.
  if ((len - 12 - zoom_size) / 8 < n) return DecodeError::truncated();

  Decoded out;
  // Bounded by the table, never by the count the blob claims.
  out.values.reserve(std::min(n, ids.size()));
  // Walks every stored record. Because kInvalidId and unknown ids are skipped, values can hold
  // fewer than n entries, and it holds table indices, not ids.
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t id = get_u32(blob, 12 + 8 * i);
    if (id == abi::kInvalidId) continue;
    // Records whose id index() does not resolve are dropped. The value is kept as stored, with no
    // range check.
    if (const auto index = ids.index(id)) out.values.emplace_back(*index, get_f32(blob, 16 + 8 * i));
  }
  if (version >= 2) {
    // The length check above proved that offset 12 + 8n is in range.
    const float zoom = get_f32(blob, 12 + 8 * n);
    // A non-finite zoom leaves out.zoom empty. A finite one is snapped by nearest_zoom.
    if (std::isfinite(zoom)) out.zoom = quillframe_host_native::zoom::nearest_zoom(zoom);
  }
  if (version >= 3) {
    // The pairs start after the 4-byte zoom. decode_ui checks its own bounds, because nothing
    // above measured this part.
    auto pairs = decode_ui(blob, 16 + 8 * n);
    // An error in the pair part refuses the whole blob, including the parameter values already
    // read.
    if (auto* e = std::get_if<DecodeError>(&pairs)) return *e;
    out.pairs = std::move(std::get<UiPairs>(pairs));
  }
  return out;
}

Decoding<UiPairs> decode_ui(std::span<const std::uint8_t> blob, std::size_t offset) {
  const std::size_t len = blob.size();
  std::size_t p = offset;
  // The bytes left after p. It yields 0 instead of wrapping when offset already lies past the end.
  auto left = [&] { return p <= len ? len - p : 0; };
  if (left() < 4) return DecodeError::truncated();
  const std::uint32_t m = get_u32(blob, p);
  p += 4;
  // Every pair takes at least its two lengths.
  if (m > left() / 4) return DecodeError::truncated();
  // This check comes after the length bound, so a blob too short for its count reads as Truncated
  // even when the count also exceeds kMaxUiPairs. Both checks run before reserve; for example, 20
  // bytes left allows at most 5 pairs.
  if (m > kMaxUiPairs) return DecodeError::too_large();
  UiPairs pairs;
  pairs.reserve(m);
  // A running sum of decoded key and value sizes over all pairs. It is measured after lossy
  // conversion, so replacement characters count in it.
  std::size_t total = 0;
  enum class Read { Ok, Truncated, TooLarge };
  // Reads one u16-prefixed text at p into out and moves p past it. It returns Truncated when the
  // prefix or the bytes run past the end, and TooLarge once the running total exceeds kMaxUiText.
  auto text = [&](std::string& out) {
    if (left() < 2) return Read::Truncated;
    const std::size_t k = get_u16(blob, p);
    p += 2;
    if (left() < k) return Read::Truncated;
    // Because of the lossy conversion, out.size() can differ from k.
    out = quillframe_base::utf8::lossy({reinterpret_cast<const char*>(blob.data() + p), k});
    p += k;
    total += out.size();
    return total > kMaxUiText ? Read::TooLarge : Read::Ok;
  };
  for (std::uint32_t i = 0; i < m; ++i) {
    std::pair<std::string, std::string> pair;
    Read r = text(pair.first);
    // The value is read only when the key succeeded, so the first failure decides the error.
    if (r == Read::Ok) r = text(pair.second);
    if (r == Read::Truncated) return DecodeError::truncated();
    if (r == Read::TooLarge) return DecodeError::too_large();
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

quillframe_base::Result<std::vector<std::uint8_t>> read_stream(const abi::InputStream& stream) {
  // Every failure reports this one message.
  static constexpr char kFailure[] = "could not read state";
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> chunk(kReadChunk);
  for (;;) {
    // Once full, one more byte would be too many: the end must come now.
    const std::size_t want = bytes.size() == kMaxStateBytes ? 1 : std::min(kReadChunk, kMaxStateBytes - bytes.size());
    // The host may return fewer bytes than asked, so the loop keeps asking until it gets 0.
    const std::int64_t n = stream.read(&stream, chunk.data(), want);
    // A return of 0 marks the end of the stream, and this is the only successful exit.
    if (n == 0) break;
    // A negative count is a read error. More than want exceeds what was asked for. Any byte
    // returned at the cap means the stream is too long.
    if (n < 0 || static_cast<std::uint64_t>(n) > want || bytes.size() == kMaxStateBytes)
      return quillframe_base::err(kFailure);
    // Only the n bytes returned are appended, not the whole chunk.
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  }
  return bytes;
}

quillframe_base::Status write_stream(const abi::OutputStream& stream, std::span<const std::uint8_t> bytes) {
  // The host may take only part of the bytes offered, so each pass drops what was taken until
  // nothing is left.
  while (!bytes.empty()) {
    const std::int64_t n = stream.write(&stream, bytes.data(), bytes.size());
    // A write of 0 counts as failure, so a stream that takes nothing cannot keep this loop
    // spinning.
    if (n <= 0 || static_cast<std::uint64_t>(n) > bytes.size()) return quillframe_base::err("could not write state");
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace quillframe_clap::state
