#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/json.h"
#include "base/result.h"

namespace murvela::shell {

// The one answer to a page's call. Copies share it; the first answer wins and later ones are ignored, so
// every call is answered exactly once. Any thread may answer; the shell carries the answer to the page on its
// main thread. A call whose every copy is dropped unanswered is rejected, so no page promise waits for ever.
class Responder {
 public:
  using Sink = std::function<void(bool ok, Json value)>;

  explicit Responder(Sink sink);

  void resolve(Json value = nullptr) const;
  // The page's call rejects with this text as its reason, unchanged.
  void reject(std::string text) const;
  void answer(Result<Json> result) const;
  void answer(Result<void> result) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace murvela::shell
