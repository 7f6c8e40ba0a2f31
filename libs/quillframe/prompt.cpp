/*
 * Implements a one-shot question handshake. The asker holds a Prompt that owns the shared answer
 * slot and a dismissal action. The host holds a PromptReply with only a weak reference to that
 * slot. send stores an answer once and answer takes it once; dropping an unanswered Prompt runs
 * its dismissal action instead. ScriptedPrompt plays the host and counts dismissals through a
 * shared counter that each action captures.
 */
#include "quillframe/prompt.h"

#include <ostream>

#include "quillframe-base/check.h"

namespace quillframe::prompt {

Prompt::Prompt(std::shared_ptr<detail::Slot> answer, std::function<void()> on_dismiss)
    : answer_(std::move(answer)), on_dismiss_(std::move(on_dismiss)) {}

Prompt::Prompt(Prompt&& other) noexcept
    : answer_(std::move(other.answer_)), on_dismiss_(std::exchange(other.on_dismiss_, nullptr)) {}

Prompt& Prompt::operator=(Prompt&& other) noexcept {
  if (this != &other) {
    // The question held before the assignment is being dropped, so it is dismissed first.
    dismiss();
    answer_ = std::move(other.answer_);
    on_dismiss_ = std::exchange(other.on_dismiss_, nullptr);
  }
  return *this;
}

Prompt::~Prompt() { dismiss(); }

void Prompt::dismiss() {
  if (on_dismiss_) {
    // The action is cleared before it runs, so it runs at most once even if dismiss is reached
    // again.
    auto action = std::exchange(on_dismiss_, nullptr);
    action();
  }
}

std::optional<Answer> Prompt::answer() {
  if (!answer_ || !answer_->has_value()) return std::nullopt;
  Answer a = std::move(**answer_);
  answer_->reset();
  on_dismiss_ = nullptr;
  return a;
}

std::ostream& operator<<(std::ostream& os, const Prompt& p) {
  os << "Prompt { answer: ";
  const auto& slot = p.slot();
  if (!slot) os << "Empty";
  else if (std::holds_alternative<Dismissed>(*slot)) os << "Dismissed";
  else os << "Text(\"" << std::get<std::string>(*slot) << "\")";
  return os << ", open: " << (p.open() ? "true" : "false") << " }";
}

void PromptReply::send(std::optional<std::string> text) const {
  auto slot = slot_.lock();
  if (!slot || slot->has_value()) return;
  // Built in place: assigning a temporary variant trips a false
  // maybe-uninitialized warning in optimised builds.
  if (text) slot->emplace(std::in_place_type<std::string>, std::move(*text));
  else slot->emplace(Dismissed{});
}

Prompt ScriptedPrompt::prompt(const std::string& title, const std::string& text) {
  auto slot = std::make_shared<detail::Slot>();
  questions_.push_back({title, text, PromptReply(slot)});
  // Copying the shared counter keeps it alive for the action even after this ScriptedPrompt is
  // gone.
  auto count = dismissals_;
  return Prompt(std::move(slot), [count] { ++*count; });
}

std::vector<std::pair<std::string, std::string>> ScriptedPrompt::asked() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& q : questions_) out.emplace_back(q.title, q.text);
  return out;
}

void ScriptedPrompt::answer(std::optional<std::string> text) const {
  quillframe_base::check(!questions_.empty(), "a prompt is open");
  // If the latest Prompt was already dropped or holds an unread answer, send ignores this answer.
  questions_.back().reply.send(std::move(text));
}

}  // namespace quillframe::prompt
