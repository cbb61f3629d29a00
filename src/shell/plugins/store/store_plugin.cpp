/*
 * Exposes the store files to pages as functions of the "store" plugin. "load" opens a file through
 * the registry and records a StoreHandle in the resource table under the calling window; on_store
 * finds that handle again from the id and passes it to the body of the function called. The
 * lambdas share one StoreState, whose registry exists only once setup has run, so setup must come
 * before "load". Functions that change values also tell the AutoSaver, which writes the file later
 * if the handle asked for it.
 */
#include "shell/plugins/store/store_plugin.h"

#include <QTimer>
#include <map>

#include "shell/args.h"
#include "shell/plugins/store/store_file.h"

namespace murvela::plugins {

namespace {

using shell::CallContext;
using store::StoreFile;

// A page's handle on a store file: the shared file and how the page asked to save it.
struct StoreHandle {
  std::shared_ptr<StoreFile> file;
  std::string name;
  // Empty means the page saves by itself; changes made through this handle then start no timer.
  std::optional<std::uint64_t> auto_save_ms;
};

// Saves a file a while after its last change, once, for the pages that asked for automatic saving.
class AutoSaver {
 public:
  // Each change restarts the file's single timer, so a burst ends in one save. With a delay of 100
  // ms, changes at 0, 60 and 90 ms give one save at about 190 ms. Windows sharing a file share the
  // timer, and the delay of the latest change counts. A QTimer belongs to the thread that made it,
  // so calls must come from one thread with a Qt event loop.
  void changed(const StoreHandle& handle) {
    if (!handle.auto_save_ms) return;
    auto& timer = timers_[handle.file.get()];
    if (!timer) {
      timer = std::make_unique<QTimer>();
      timer->setSingleShot(true);
      // The weak pointer keeps a waiting timer from holding the file open. The save writes the
      // values as they are when the timer fires, and StoreFile::save logs a failure itself.
      QObject::connect(timer.get(), &QTimer::timeout, [file = std::weak_ptr<StoreFile>(handle.file)] {
        if (auto locked = file.lock()) (void)locked->save();
      });
    }
    // The cap of one minute also keeps the 64-bit delay within int: 90000 becomes 60000.
    timer->start(int(std::min<std::uint64_t>(*handle.auto_save_ms, 60'000)));
  }

 private:
  // The raw pointer serves only as a key and is never followed.
  std::map<const StoreFile*, std::unique_ptr<QTimer>> timers_;
};

struct StoreState {
  std::shared_ptr<ResourceTable> resources;
  std::unique_ptr<store::StoreRegistry> registry;
  AutoSaver saver;
};

using Body = std::function<Result<Json>(StoreHandle& handle, const Json& args, StoreState& state)>;

// A function on the page's open store named by args.rid.
void on_store(shell::Plugin& plugin, std::shared_ptr<StoreState> state, const char* function, Body body) {
  plugin.sync(function, [state, function, body](const CallContext& call, const Json& args) -> Result<Json> {
    auto handle = state->resources->get<StoreHandle>(call.window_label, function, args);
    if (!handle) return handle.take_error();
    return body(**handle, args, *state);
  });
}

Result<std::string> key_of(std::string_view function, const Json& args) {
  return shell::arg<std::string>(function, args, "key");
}

}  // namespace

shell::Plugin store_plugin(std::shared_ptr<ResourceTable> resources) {
  shell::Plugin plugin{"store"};
  auto state = std::make_shared<StoreState>();
  state->resources = std::move(resources);
  // The data folder is known only through the app, so the registry is made here. The folder itself
  // is created by the first "load" that needs it.
  plugin.setup = [state](shell::AppHandle& app) -> Result<void> {
    auto folder = app.app_data_dir();
    if (!folder) return folder.take_error();
    state->registry = std::make_unique<store::StoreRegistry>(*folder);
    return {};
  };
  // The lambdas keep the state alive, so the timers are deleted explicitly by assigning an empty
  // AutoSaver. A save still waiting on a timer is cancelled with it.
  plugin.teardown = [state](shell::AppHandle&) { state->saver = AutoSaver(); };

  plugin.sync("load", [state](const CallContext& call, const Json& args) -> Result<Json> {
    auto name = shell::arg<std::string>("load", args, "path");
    if (!name) return name.take_error();
    auto auto_save = shell::arg<std::optional<std::uint64_t>>("load", args, "autoSave");
    if (!auto_save) return auto_save.take_error();
    auto defaults = shell::arg<std::optional<Json>>("load", args, "defaults");
    if (!defaults) return defaults.take_error();
    // Refused here because the merge in StoreFile would quietly treat such defaults as empty.
    if (*defaults && !(*defaults)->is_object())
      return make_error(shell::argument_error("load", "defaults", "expected a map"));
    auto file = state->registry->open(*name, defaults->value_or(Json::object()));
    if (!file) return file.take_error();
    // A window that loads the same name again gets its first id back, and that handle keeps the
    // autoSave it was made with.
    if (auto rid = state->resources->find<StoreHandle>(call.window_label,
                                                       [&](const StoreHandle& h) { return h.name == *name; }))
      return Json(*rid);
    return Json(state->resources->add(call.window_label,
                                      std::make_shared<StoreHandle>(StoreHandle{*file, *name, *auto_save})));
  });
  // Looks only among the calling window's own handles and opens nothing. A file that only another
  // window has loaded gives null.
  plugin.sync("get_store", [state](const CallContext& call, const Json& args) -> Result<Json> {
    auto name = shell::arg<std::string>("get_store", args, "path");
    if (!name) return name.take_error();
    const auto rid = state->resources->find<StoreHandle>(
        call.window_label, [&](const StoreHandle& h) { return h.name == *name; });
    return rid ? Json(*rid) : Json(nullptr);
  });

  on_store(plugin, state, "set", [](StoreHandle& h, const Json& args, StoreState& s) -> Result<Json> {
    auto key = key_of("set", args);
    if (!key) return key.take_error();
    auto value = shell::arg<Json>("set", args, "value");
    if (!value) return value.take_error();
    h.file->set(*key, std::move(*value));
    s.saver.changed(h);
    return Json(nullptr);
  });
  on_store(plugin, state, "get", [](StoreHandle& h, const Json& args, StoreState&) -> Result<Json> {
    auto key = key_of("get", args);
    if (!key) return key.take_error();
    const auto value = h.file->get(*key);
    // A stored null and an absent key both give a null value; "exists" tells them apart.
    return Json{{"exists", value.has_value()}, {"value", value.value_or(nullptr)}};
  });
  on_store(plugin, state, "has", [](StoreHandle& h, const Json& args, StoreState&) -> Result<Json> {
    auto key = key_of("has", args);
    if (!key) return key.take_error();
    return Json(h.file->has(*key));
  });
  on_store(plugin, state, "delete", [](StoreHandle& h, const Json& args, StoreState& s) -> Result<Json> {
    auto key = key_of("delete", args);
    if (!key) return key.take_error();
    const bool erased = h.file->erase(*key);
    // Deleting an absent key leaves the values unchanged, so no save is scheduled.
    if (erased) s.saver.changed(h);
    return Json(erased);
  });
  on_store(plugin, state, "clear", [](StoreHandle& h, const Json&, StoreState& s) -> Result<Json> {
    h.file->clear();
    s.saver.changed(h);
    return Json(nullptr);
  });
  on_store(plugin, state, "reset", [](StoreHandle& h, const Json&, StoreState& s) -> Result<Json> {
    h.file->reset();
    s.saver.changed(h);
    return Json(nullptr);
  });
  on_store(plugin, state, "keys",
           [](StoreHandle& h, const Json&, StoreState&) -> Result<Json> { return Json(h.file->keys()); });
  on_store(plugin, state, "values",
           [](StoreHandle& h, const Json&, StoreState&) -> Result<Json> { return Json(h.file->values()); });
  // Each entry becomes a two-element array: {"a":1,"b":2} gives [["a",1],["b",2]].
  on_store(plugin, state, "entries", [](StoreHandle& h, const Json&, StoreState&) -> Result<Json> {
    Json entries = Json::array();
    for (auto& [key, value] : h.file->entries()) entries.push_back(Json::array({key, value}));
    return entries;
  });
  on_store(plugin, state, "length",
           [](StoreHandle& h, const Json&, StoreState&) -> Result<Json> { return Json(h.file->size()); });
  // Schedules no save, since the values have just come from the file and the defaults.
  on_store(plugin, state, "reload", [](StoreHandle& h, const Json&, StoreState&) -> Result<Json> {
    h.file->reload();
    return Json(nullptr);
  });
  // Saves at once and hands a failure to the page. A running timer is not stopped and will write
  // the file once more.
  on_store(plugin, state, "save", [](StoreHandle& h, const Json&, StoreState&) -> Result<Json> {
    if (auto done = h.file->save(); !done) return done.take_error();
    return Json(nullptr);
  });
  return plugin;
}

}  // namespace murvela::plugins
