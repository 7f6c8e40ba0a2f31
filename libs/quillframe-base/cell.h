// A main-thread shared cell with checked borrows. Code that finds the cell in
// use gets "busy" (an empty optional) and never waits; the editor state lives
// in one of these, shared by the plug-in frame, the window and the panels.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "quillframe-base/check.h"

namespace quillframe_base {

template <class T>
class Cell {
 public:
  template <class... Args>
  explicit Cell(Args&&... args) : value_(std::forward<Args>(args)...) {}
  Cell(const Cell&) = delete;
  Cell& operator=(const Cell&) = delete;

  class Ref {
   public:
    explicit Ref(Cell* c) : c_(c) { ++c_->readers_; }
    Ref(Ref&& o) noexcept : c_(std::exchange(o.c_, nullptr)) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref& operator=(Ref&&) = delete;
    ~Ref() {
      if (c_) --c_->readers_;
    }
    const T& operator*() const { return c_->value_; }
    const T* operator->() const { return &c_->value_; }

   private:
    Cell* c_;
  };

  class RefMut {
   public:
    explicit RefMut(Cell* c) : c_(c) { c_->writer_ = true; }
    RefMut(RefMut&& o) noexcept : c_(std::exchange(o.c_, nullptr)) {}
    RefMut(const RefMut&) = delete;
    RefMut& operator=(const RefMut&) = delete;
    RefMut& operator=(RefMut&&) = delete;
    ~RefMut() {
      if (c_) c_->writer_ = false;
    }
    T& operator*() const { return c_->value_; }
    T* operator->() const { return &c_->value_; }

   private:
    Cell* c_;
  };

  // A shared borrow, or none while the cell is borrowed mutably.
  std::optional<Ref> try_borrow() {
    if (writer_) return std::nullopt;
    return std::optional<Ref>(std::in_place, this);
  }
  // The one mutable borrow, or none while any borrow is held.
  std::optional<RefMut> try_borrow_mut() {
    if (writer_ || readers_ > 0) return std::nullopt;
    return std::optional<RefMut>(std::in_place, this);
  }
  // As above, for callers that cannot meet a busy cell: stops instead.
  Ref borrow() {
    check(!writer_, "cell is busy");
    return Ref(this);
  }
  RefMut borrow_mut() {
    check(!writer_ && readers_ == 0, "cell is busy");
    return RefMut(this);
  }
  bool busy() const { return writer_ || readers_ > 0; }

 private:
  T value_;
  int readers_ = 0;
  bool writer_ = false;
};

// Reference-counted handle to a cell, shared between main-thread owners.
template <class T>
using Shared = std::shared_ptr<Cell<T>>;

template <class T, class... Args>
Shared<T> make_shared_cell(Args&&... args) {
  return std::make_shared<Cell<T>>(std::forward<Args>(args)...);
}

}  // namespace quillframe_base
