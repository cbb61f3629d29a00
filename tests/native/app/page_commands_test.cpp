// The native side of the page's vocabulary (config/page_commands.json): the program's commands, the plugin
// functions the page calls and the argument keys each one reads, held against the table, as are the window
// capability and the opener's scope. The page's bindings and the shell's test fake are held against the same
// table on the web side.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "capability.h"
#include "fake_app.h"
#include "lib/dispatcher.h"
#include "lib/run.h"
#include "native_share/share_commands.h"
#include "shell/core_plugins.h"
#include "shell/event_hub.h"

using namespace murvela;

namespace {

const Json& table() {
  static const Json parsed = [] {
    std::ifstream in(MURVELA_PAGE_COMMANDS);
    return Json::parse(in);
  }();
  return parsed;
}

Json entry_part(const Json& entry, const char* part) {
  return entry.contains(part) ? entry.at(part) : Json::object();
}

// The example record of an entry: its required and optional keys with their example values.
Json example_args(const Json& entry) {
  Json args = entry_part(entry, "args");
  const Json optional = entry_part(entry, "optional"), untyped = entry_part(entry, "untyped");
  for (const auto& [key, value] : optional.items()) args[key] = value;
  for (const auto& [key, value] : untyped.items()) args[key] = value;
  return args;
}

// A value no argument reader takes as a string, number, boolean or record.
const Json kWrongType = Json::array({Json::array()});

struct Answer {
  bool done = false;
  bool ok = false;
  Json value;
};

shell::Responder recording(std::shared_ptr<Answer> answer) {
  return shell::Responder([answer](bool ok, Json value) {
    answer->done = true;
    answer->ok = ok;
    answer->value = std::move(value);
  });
}

// Whether the answer is the shell's argument error about the key.
bool names_key(const Answer& answer, const std::string& key, const std::string& function) {
  const std::string prefix = "invalid args `" + key + "` for command `" + function + "`";
  return answer.value.is_string() && answer.value.get<std::string>().rfind(prefix, 0) == 0;
}

// Each required key left out, and each optional key of the wrong type, must be refused naming that key: so
// the native side reads exactly the names the table gives. Leaving a required key out also keeps every body
// from doing its work.
template <typename Call>
void expect_reads_keys(const std::string& name, const std::string& function, const Json& entry, Call call) {
  const Json example = example_args(entry);
  const Json required = entry_part(entry, "args"), optional = entry_part(entry, "optional");
  for (const auto& [key, value] : required.items()) {
    Json args = example;
    args.erase(key);
    const auto answer = call(args);
    ASSERT_TRUE(answer->done) << name << " without " << key;
    EXPECT_FALSE(answer->ok) << name << " answered without its key " << key;
    EXPECT_TRUE(names_key(*answer, key, function)) << name << " without " << key << ": " << answer->value;
  }
  for (const auto& [key, value] : optional.items()) {
    Json args = example;
    args[key] = kWrongType;
    const auto answer = call(args);
    ASSERT_TRUE(answer->done) << name << " with a wrong " << key;
    EXPECT_FALSE(answer->ok) << name << " took a wrong " << key;
    EXPECT_TRUE(names_key(*answer, key, function))
        << name << " with a wrong " << key << ": " << answer->value;
  }
}

std::set<std::string> names_of(const Json& object) {
  std::set<std::string> names;
  for (const auto& [name, value] : object.items()) names.insert(name);
  return names;
}

}  // namespace

TEST(PageCommands, TheProgramsCommandsAreTheTablesCommands) {
  std::set<std::string> native;
  for (auto name : lib::kCommandNames) native.insert(std::string(name));
  EXPECT_EQ(native, names_of(table().at("commands")));
}

TEST(PageCommands, EachCommandReadsTheTablesArgumentKeys) {
  fakes::FakeApp app;
  fakes::TempDir dir;
  app.root = dir.path;
  app.add_state(std::type_index(typeid(lib::NativeShareState)), std::make_shared<lib::NativeShareState>());
  auto handler =
      lib::make_invoke_handler(std::make_shared<lib::CommandBodies>(lib::default_command_bodies()));
  for (const auto& [name, entry] : table().at("commands").items()) {
    // The share's start reads its own record, in its task.
    if (entry.value("bodyReadsArgs", false)) {
      ASSERT_EQ(name, "start_native_share");
      expect_reads_keys(name, name, entry, [](const Json& args) {
        auto answer = std::make_shared<Answer>();
        auto read = share::read_start_args(args);
        recording(answer).answer(read ? Result<void>() : Result<void>(read.take_error()));
        return answer;
      });
      continue;
    }
    expect_reads_keys(name, name, entry, [&, name = name](const Json& args) {
      auto answer = std::make_shared<Answer>();
      shell::Invocation call{name, args, shell::CallContext{app, "main", "murvela://app/index.html"},
                             recording(answer)};
      EXPECT_TRUE(handler(call)) << name;
      app.join_tasks();
      return answer;
    });
  }
}

TEST(PageCommands, EachPluginFunctionIsRegisteredGrantedAndReadsTheTablesKeys) {
  fakes::FakeApp app;
  fakes::TempDir dir;
  app.root = dir.path;
  shell::EventHub hub;
  std::map<std::string, shell::Plugin> plugins;
  for (auto& plugin : lib::program_plugins()) plugins.emplace(plugin.name, std::move(plugin));
  plugins.emplace("app", shell::app_core_plugin());
  plugins.emplace("event", shell::event_core_plugin(hub));
  // A store open at rid 1, so the store's functions reach their own keys.
  ASSERT_TRUE(plugins.at("store").setup(app).ok());
  const shell::CallContext context{app, "main", "murvela://app/index.html"};
  {
    auto opened = std::make_shared<Answer>();
    plugins.at("store").functions.at("load")(context, Json{{"path", "prefs.json"}}, recording(opened));
    ASSERT_TRUE(opened->ok) << opened->value;
    ASSERT_EQ(opened->value, Json(1));
  }

  for (const auto& [plugin_name, functions] : table().at("plugins").items()) {
    ASSERT_TRUE(plugins.contains(plugin_name)) << "no native plugin " << plugin_name;
    const shell::Plugin& plugin = plugins.at(plugin_name);
    for (const auto& [function, entry] : functions.items()) {
      const std::string name = "plugin:" + plugin_name + "|" + function;
      ASSERT_TRUE(plugin.functions.contains(function)) << name << " is not registered";
      for (auto window : config::capability_windows())
        EXPECT_EQ(config::check_capability(window, true, name, example_args(entry)), "") << name;
      expect_reads_keys(name, function, entry, [&, function = function](const Json& args) {
        auto answer = std::make_shared<Answer>();
        plugin.functions.at(function)(context, args, recording(answer));
        app.join_tasks();
        return answer;
      });
    }
  }
}

TEST(PageCommands, TheOpenersScopeIsTheTablesInAnyCase) {
  const Json& open_url = table().at("plugins").at("opener").at("open_url");
  for (const auto& scheme : open_url.at("scope")) {
    std::string lower = scheme.get<std::string>() + "example.invalid";
    std::string upper = lower;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& url : {lower, upper}) {
      EXPECT_TRUE(config::opener_url_in_scope(url)) << url;
      EXPECT_EQ(config::check_capability("main", true, "plugin:opener|open_url", Json{{"url", url}}), "")
          << url;
    }
  }
  for (const char* url :
       {"file:///etc/passwd", "javascript:alert(1)", "murvela://app/", "httpx://a", "mailto"})
    EXPECT_FALSE(config::opener_url_in_scope(url)) << url;
}
