/*
 * Implements the change feed as a ring whose capacity is a power of two, so positions wrap with a
 * bit mask. Events are pushed at the tail and read in place as up to two spans. Compact drops them
 * from the head once every cursor has passed them, and base_ counts the dropped events so sequence
 * numbers stay absolute.
 */
#include "quillframe-model/event_log.h"

#include <algorithm>
#include <ostream>

#include "quillframe-base/check.h"
#include "quillframe-base/numeric.h"

namespace quillframe_model::log {

bool operator==(const LogEvent& a, const LogEvent& b) {
  return a.kind == b.kind && a.param == b.param && a.origin == b.origin &&
         quillframe_base::num::bits(a.value) == quillframe_base::num::bits(b.value);
}

std::ostream& operator<<(std::ostream& os, const LogEvent& e) {
  switch (e.kind) {
    case LogEvent::Kind::ParamChanged:
      return os << "ParamChanged { param: " << e.param << ", value: " << e.value << ", origin: " << e.origin << " }";
    case LogEvent::Kind::GestureBegin:
      return os << "GestureBegin { param: " << e.param << ", origin: " << e.origin << " }";
    case LogEvent::Kind::GestureEnd:
      return os << "GestureEnd { param: " << e.param << ", origin: " << e.origin << " }";
  }
  return os;
}

void EventLog::push(const LogEvent& event) {
  if (count_ == ring_.size()) {
    // Grow by doubling, unrolling the ring so the oldest event comes first.
    std::vector<LogEvent> bigger(std::max<std::size_t>(16, ring_.size() * 2));
    for (std::size_t i = 0; i < count_; ++i) bigger[i] = at(i);
    ring_ = std::move(bigger);
    head_ = 0;
  }
  // With capacity 16, head_ 14 and count_ 3, the new event lands at (14 + 3) & 15 = 1, wrapping to
  // the start of storage.
  ring_[(head_ + count_) & (ring_.size() - 1)] = event;
  ++count_;
}

const LogEvent& EventLog::at(std::size_t i) const {
  quillframe_base::check(i < count_, "log position out of range");
  return ring_[(head_ + i) & (ring_.size() - 1)];
}

LogRuns EventLog::read(std::uint64_t& cursor) const {
  // A cursor behind base_ reads from the oldest held event. For example, base_ 10, count_ 5 and
  // cursor 12 give start 2 and three events, and the cursor moves to 15.
  const std::uint64_t start = cursor > base_ ? cursor - base_ : 0;
  cursor = end();
  if (start >= count_) return {};
  const std::size_t n = count_ - static_cast<std::size_t>(start);
  const std::size_t pos = (head_ + static_cast<std::size_t>(start)) & (ring_.size() - 1);
  // The first run ends at the end of storage or at the last event, whichever comes first; any rest
  // starts at storage position 0.
  const std::size_t first = std::min(n, ring_.size() - pos);
  return {std::span<const LogEvent>(ring_.data() + pos, first), std::span<const LogEvent>(ring_.data(), n - first)};
}

void EventLog::compact(std::span<const std::uint64_t> cursors) {
  if (cursors.empty()) return;
  const std::uint64_t m = *std::min_element(cursors.begin(), cursors.end());
  const std::uint64_t n = std::min<std::uint64_t>(m > base_ ? m - base_ : 0, count_);
  if (n == 0) return;
  head_ = (head_ + static_cast<std::size_t>(n)) & (ring_.size() - 1);
  count_ -= static_cast<std::size_t>(n);
  base_ += n;
}

std::ostream& operator<<(std::ostream& os, const EventLog& log) {
  os << "EventLog { base: " << log.base() << ", events: [";
  for (std::size_t i = 0; i < log.held(); ++i) os << (i ? ", " : "") << log.at(i);
  return os << "] }";
}

}  // namespace quillframe_model::log
