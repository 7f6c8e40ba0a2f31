// Text prompts: a text field may hand its question to a host-side text
// dialog instead of being edited in place. The field asks once and polls for
// the answer; the first answer wins until the field takes it. Editor thread
// only.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quillframe::prompt {

struct Dismissed {
  friend bool operator==(const Dismissed&, const Dismissed&) = default;
};
// What the host answered: the user closed the question, or gave a text.
using Answer = std::variant<Dismissed, std::string>;

namespace detail {
// Empty until answered; emptied again when the asker takes the answer.
using Slot = std::optional<Answer>;
}  // namespace detail

// One pending question, held by the asker. Dropping it while it is still
// open runs its dismissal action once.
class Prompt {
 public:
  Prompt(std::shared_ptr<detail::Slot> answer, std::function<void()> on_dismiss);
  Prompt(Prompt&& other) noexcept;
  Prompt& operator=(Prompt&& other) noexcept;
  Prompt(const Prompt&) = delete;
  Prompt& operator=(const Prompt&) = delete;
  ~Prompt();

  // The answer when one came, emptying the slot. Taking an answer forgets
  // the dismissal action, so the question no longer counts as dismissed.
  std::optional<Answer> answer();
  // The dismissal action is still held.
  bool open() const { return static_cast<bool>(on_dismiss_); }
  const detail::Slot& slot() const { return *answer_; }

 private:
  void dismiss();

  std::shared_ptr<detail::Slot> answer_;
  std::function<void()> on_dismiss_;
};

// "Prompt { answer: .., open: .. }".
std::ostream& operator<<(std::ostream& os, const Prompt& p);

// The host's way back to a question; does not keep it alive.
class PromptReply {
 public:
  explicit PromptReply(std::weak_ptr<detail::Slot> slot) : slot_(std::move(slot)) {}
  // Stores the answer (none: dismissed) when the question still exists and
  // holds no unread answer; otherwise the answer is dropped.
  void send(std::optional<std::string> text) const;

 private:
  std::weak_ptr<detail::Slot> slot_;
};

class TextPrompt {
 public:
  virtual ~TextPrompt() = default;
  // Puts the question: the asking field's title and its current text.
  virtual Prompt prompt(const std::string& title, const std::string& text) = 0;
};

// A prompt that records its questions and answers them on command, so that
// panels can be driven without a host.
class ScriptedPrompt final : public TextPrompt {
 public:
  static std::shared_ptr<ScriptedPrompt> create() { return std::make_shared<ScriptedPrompt>(); }

  Prompt prompt(const std::string& title, const std::string& text) override;
  // (title, text) of every question asked, in asking order.
  std::vector<std::pair<std::string, std::string>> asked() const;
  // Answers the latest question (none: dismisses it). Stops when nothing was asked.
  void answer(std::optional<std::string> text) const;
  std::size_t dismissed() const { return *dismissals_; }

 private:
  struct Question {
    std::string title;
    std::string text;
    PromptReply reply;
  };
  std::vector<Question> questions_;
  std::shared_ptr<std::size_t> dismissals_ = std::make_shared<std::size_t>(0);
};

}  // namespace quillframe::prompt
