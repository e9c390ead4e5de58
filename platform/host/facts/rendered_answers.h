// The origins a host service rendered for the fields of its last answers,
// kept by the service that answered, by the answer's place
// (platform/answer_places.h).
#pragma once

#include <mutex>
#include <string>
#include <utility>

#include "platform/host/facts/rendered_facts.h"

namespace platform::host {

class RenderedAnswers {
 public:
  // The origin of one answer field; a later answer to the same place
  // replaces it.
  void Render(std::string place, AnswerOrigin origin) {
    const std::lock_guard lock(mutex_);
    origins_[std::move(place)] = std::move(origin);
  }
  void AddTo(AnswerOrigins& answers) const {
    const std::lock_guard lock(mutex_);
    for (const auto& [place, origin] : origins_) answers[place] = origin;
  }

 private:
  mutable std::mutex mutex_;
  AnswerOrigins origins_;
};

// A host service that renders the origins of its answers. A service of the
// machine that is no such service (a scripted one) renders none.
class AnsweringService {
 public:
  virtual ~AnsweringService() = default;
  const RenderedAnswers& Answers() const { return answers_; }

 protected:
  AnsweringService() = default;
  // An answer field's origin from the fact it was rendered from: its
  // source, or why it has none.
  template <typename T>
  void RenderFrom(std::string place, const Fact<T>& fact, std::string note = {}) const {
    answers_.Render(std::move(place), {fact.Known() ? AnswerKind::kSource : AnswerKind::kMissing,
                                       fact.Known() ? fact.origin + note : fact.origin});
  }
  void Render(std::string place, AnswerKind kind, std::string text) const {
    answers_.Render(std::move(place), {kind, std::move(text)});
  }

 private:
  mutable RenderedAnswers answers_;
};

}  // namespace platform::host
