/*
 * Narrows competing answers, possibly from several threads, to one call of the sink: copies share
 * a state whose atomic flag lets the first through.
 */
#include "shell/responder.h"

#include <atomic>

namespace murvela::shell {

struct Responder::State {
  Sink sink;
  std::atomic<bool> done{false};

  void send(bool ok, Json value) {
    // exchange sets the flag and returns its old value in one step, so two threads cannot both see
    // false.
    if (done.exchange(true)) return;
    sink(ok, std::move(value));
  }
  ~State() {
    // Runs on whichever thread drops the last copy.
    if (!done.load()) send(false, "the call ended without an answer");
  }
};

Responder::Responder(Sink sink) : state_(std::make_shared<State>()) { state_->sink = std::move(sink); }

void Responder::resolve(Json value) const { state_->send(true, std::move(value)); }
void Responder::reject(std::string text) const { state_->send(false, Json(std::move(text))); }
void Responder::answer(Result<Json> result) const {
  if (result.ok())
    resolve(std::move(result).value());
  else
    reject(std::move(result).take_error().message);
}
void Responder::answer(Result<void> result) const {
  if (result.ok())
    resolve(nullptr);
  else
    reject(std::move(result).take_error().message);
}
bool Responder::answered() const { return state_->done.load(); }

}  // namespace murvela::shell
