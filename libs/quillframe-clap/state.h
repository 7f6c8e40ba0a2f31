// The instance's state as the host stores it with a project: a binary blob of
// the frame's own, and the reading and writing of host streams.
//
// Layout, little-endian, each field right after the one before:
//   "QFST"  u32 version  u32 N  N x (u32 param id, f32 value)
//   f32 zoom                                   (versions 2 and 3)
//   u32 M  M x (u16 len, key bytes, u16 len, value bytes)   (version 3)
// Version 3 is written; 1, 2 and 3 are read. Bytes after the last part read
// are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quillframe-base/result.h"
#include "quillframe-clap/abi.h"
#include "quillframe-clap/params.h"
#include "quillframe-model/param.h"

namespace quillframe_clap::state {

using quillframe_model::param::ParamSpec;

inline constexpr std::uint32_t kVersion = 3;
// A host stream longer than this is not a state of ours; reading stops there.
inline constexpr std::size_t kMaxStateBytes = std::size_t{64} << 20;

// The editor part of a state holds one pair per page group and a few for the
// preset; no editor writes more than these, and a blob that claims more is
// refused before its pairs take memory. Text counts key and value bytes as
// decoded, over all pairs.
inline constexpr std::size_t kMaxUiPairs = 4096;
inline constexpr std::size_t kMaxUiText = std::size_t{4} << 20;

using UiPairs = std::vector<std::pair<std::string, std::string>>;

// Why a blob was refused.
struct DecodeError {
  enum class Kind { BadMagic, UnsupportedVersion, Truncated, TooLarge };
  Kind kind;
  std::uint32_t version = 0;  // the version read, for UnsupportedVersion

  static DecodeError bad_magic() { return {Kind::BadMagic}; }
  static DecodeError unsupported_version(std::uint32_t v) { return {Kind::UnsupportedVersion, v}; }
  static DecodeError truncated() { return {Kind::Truncated}; }
  static DecodeError too_large() { return {Kind::TooLarge}; }

  std::string text() const;
  bool operator==(const DecodeError&) const = default;
};
std::ostream& operator<<(std::ostream& os, const DecodeError& e);

// A blob as read: (table index, value) in record order, values as stored;
// the editor's pairs; the zoom snapped to a step, none when absent or not
// finite.
struct Decoded {
  std::vector<std::pair<std::uint32_t, float>> values;
  UiPairs pairs;
  std::optional<float> zoom;
};

template <class T>
using Decoding = std::variant<T, DecodeError>;

// A version-3 blob: one record per table row in table order (`values` holds
// one value per row), the zoom and the pairs. Each text is cut to 65535
// bytes at a character boundary.
std::vector<std::uint8_t> encode(std::span<const ParamSpec> table, std::span<const float> values,
                                 const UiPairs& pairs, float zoom);

// Reads a blob; records of ids the table does not know are dropped.
Decoding<Decoded> decode(std::span<const std::uint8_t> blob, const params::ParamIds& ids);

// The key/value pairs whose count is at `offset`. Invalid UTF-8 becomes
// U+FFFD. More than kMaxUiPairs pairs or kMaxUiText bytes of text are
// refused as too large.
Decoding<UiPairs> decode_ui(std::span<const std::uint8_t> blob, std::size_t offset);

// The whole host stream: reads until one returns 0. A read error, a read that
// claims more than was asked, or more than kMaxStateBytes fails with
// "could not read state".
quillframe_base::Result<std::vector<std::uint8_t>> read_stream(const abi::InputStream& stream);

// Writes all bytes; a write that reports an error, nothing written or more
// than offered fails with "could not write state".
quillframe_base::Status write_stream(const abi::OutputStream& stream, std::span<const std::uint8_t> bytes);

}  // namespace quillframe_clap::state
