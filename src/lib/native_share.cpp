/*
 * Fills in the native-share command bodies, binding them to one display and one share session
 * chosen when provide_native_share runs. The closures that need these hold the same ShareCommands
 * by shared pointer, so it lives as long as the last of them. Listing and starting go through that
 * record, while stopping needs nothing but the share state passed in.
 */
#include "lib/native_share.h"

#include "native_share/capture_lists.h"
#include "native_share/share_commands.h"

namespace murvela::lib {

void provide_native_share(CommandBodies& bodies) {
  auto commands = std::make_shared<share::ShareCommands>();
  commands->display = share::x11_display();
  commands->session = share::default_share_session();

  // Generic so that windows and monitors share it; to_json is picked by the item's type. An empty
  // list still gives a JSON array.
  const auto as_json = [](const auto& list) {
    Json array = Json::array();
    for (const auto& item : list) array.push_back(share::to_json(item));
    return array;
  };
  bodies.list_windows = [commands, as_json]() -> Result<Json> {
    auto list = share::list_windows(commands->display);
    if (!list) return list.take_error();
    return as_json(*list);
  };
  bodies.list_monitors = [commands, as_json]() -> Result<Json> {
    auto list = share::list_monitors(commands->display);
    if (!list) return list.take_error();
    return as_json(*list);
  };
  bodies.window_previews = [commands](const std::vector<std::string>& hwnds) {
    return share::window_previews(commands->display, hwnds);
  };
  bodies.monitor_previews = [commands] { return share::monitor_previews(commands->display); };
  bodies.stop_native_share = [](NativeShareState& state) { share::stop_native_share(state); };
  bodies.start_native_share = [commands](shell::AppHandle& app, std::shared_ptr<NativeShareState> state,
                                         const Json& args, std::function<void(Result<void>)> done) {
    share::start_native_share(*commands, app, std::move(state), args, std::move(done));
  };
}

}  // namespace murvela::lib
