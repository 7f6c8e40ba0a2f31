// The model's change feed: every value change and gesture begin and end, in
// order, read by several readers through cursors of their own. Events are
// dropped from the front only once every reader has passed them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <vector>

#include "quillframe-model/origin.h"

namespace quillframe_model::log {

using model::Origin;
using model::ParamIndex;

struct LogEvent {
  enum class Kind : std::uint8_t { ParamChanged, GestureBegin, GestureEnd };
  Kind kind;
  ParamIndex param;
  float value;  // the new plain value; ParamChanged only
  Origin origin;

  static LogEvent changed(ParamIndex p, float v, Origin o) { return {Kind::ParamChanged, p, v, o}; }
  static LogEvent begin(ParamIndex p, Origin o) { return {Kind::GestureBegin, p, 0.0f, o}; }
  static LogEvent end(ParamIndex p, Origin o) { return {Kind::GestureEnd, p, 0.0f, o}; }

  // Values compare by bit pattern, so +0 and -0 differ.
  friend bool operator==(const LogEvent& a, const LogEvent& b);
};

std::ostream& operator<<(std::ostream& os, const LogEvent& e);

// Unread events as at most two contiguous runs of the log's storage, in order.
struct LogRuns {
  std::span<const LogEvent> first;
  std::span<const LogEvent> second;

  std::size_t size() const { return first.size() + second.size(); }
  bool empty() const { return size() == 0; }
  const LogEvent& operator[](std::size_t i) const { return i < first.size() ? first[i] : second[i - first.size()]; }
};

// A queue in a ring of storage that is kept across compaction. Event i of the
// held events has sequence number base() + i; sequence numbers only grow.
class EventLog {
 public:
  void push(const LogEvent& event);
  // Hands out the events from `cursor` on (from base() when the cursor lies
  // behind it) and moves the cursor to the end of the log. The runs stay
  // valid until the next push or compaction.
  LogRuns read(std::uint64_t& cursor) const;
  // Drops the events that every given cursor has passed.
  void compact(std::span<const std::uint64_t> cursors);

  std::uint64_t base() const { return base_; }
  std::size_t held() const { return count_; }
  // Sequence number one past the newest event.
  std::uint64_t end() const { return base_ + count_; }
  // The held event at position i (0 is the oldest).
  const LogEvent& at(std::size_t i) const;

 private:
  std::vector<LogEvent> ring_;  // capacity is ring_.size(); a power of two or 0
  std::size_t head_ = 0;        // storage position of the oldest event
  std::size_t count_ = 0;
  std::uint64_t base_ = 0;
};

std::ostream& operator<<(std::ostream& os, const EventLog& log);

}  // namespace quillframe_model::log
