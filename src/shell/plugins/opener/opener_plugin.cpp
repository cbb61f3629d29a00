/*
 * Opens links and shows files through the desktop's own programs on behalf of a page. The page
 * script turns link clicks into open_url calls, which pass the same checks as a direct call before
 * xdg-open starts. Showing an item first resolves its path and compares it with the program's data
 * folder, then asks the file manager over D-Bus and falls back to xdg-open. Both commands run
 * synchronously, and the D-Bus call may block for up to two seconds.
 */
#include "shell/plugins/opener/opener_plugin.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "capability.h"
#include "shell/args.h"

namespace murvela::plugins {

namespace {

constexpr std::size_t kMaxUrlLength = 32 * 1024;
constexpr int kFileManagerTimeoutMs = 2000;

// Listens on window in the bubbling phase, after handlers on the link itself, so defaultPrevented
// tells whether the page already took the click. composedPath also finds a link when the click
// landed on an element nested inside it. For another scheme the script returns before
// preventDefault, leaving the click to the web view.
constexpr char kLinkScript[] = R"js(
window.addEventListener("click", (event) => {
  // A person's click only: a script's click() is no one's choice to leave the program.
  if (!event.isTrusted || event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
  const link = event
    .composedPath()
    .find((node) => (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) && node.getAttribute("href"));
  if (!link) return;
  if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
  let url;
  try {
    url = new URL(link.href, document.baseURI);
  } catch {
    return;
  }
  if (!["http:", "https:", "mailto:", "tel:"].includes(url.protocol)) return;
  event.preventDefault();
  murvelaRelay.invoke("plugin:opener|open_url", { url: url.href }).catch(() => {});
});
)js";

Result<void> check_url(const std::string& url) {
  // Bytes are compared as unsigned, so UTF-8 bytes from 0x80 up pass, while control characters
  // such as a newline or a NUL are refused.
  const bool clean =
      std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
  if (url.size() > kMaxUrlLength || !clean || !config::opener_url_in_scope(url))
    return make_error("Endereço recusado: só links mailto:, tel:, http: e https: podem ser abertos.");
  return {};
}

// The system finds the handler by the scheme's lowercase name, whatever case the link wrote it in.
std::string with_lowercase_scheme(std::string url) {
  for (char& c : url) {
    if (c == ':') break;
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return url;
}

Result<void> start_detached(const QString& program, const QStringList& arguments) {
  // Success means only that the program started; whether it then managed to open anything is not
  // known here. The arguments go as a list, so spaces and quotes in an address need no escaping.
  if (!QProcess::startDetached(program, arguments))
    return make_error("Não foi possível abrir: o programa " + program.toStdString() + " não iniciou.");
  return {};
}

// The file manager's own call selects the item; without one, its folder opens.
Result<void> reveal(const std::filesystem::path& path) {
  auto call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // ShowItems takes file URIs, not plain paths, and a startup id, left empty here.
  call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path.string())).toString()} << QString();
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kFileManagerTimeoutMs);
  if (reply.type() == QDBusMessage::ReplyMessage) return {};
  // Reached on an error reply as well as on a timeout. A folder opens itself; a file opens the
  // folder that holds it.
  const auto folder = std::filesystem::is_directory(path) ? path : path.parent_path();
  return start_detached(QStringLiteral("xdg-open"), {QString::fromStdString(folder.string())});
}

}  // namespace

Result<std::filesystem::path> item_to_reveal(std::string_view text, const std::filesystem::path& own_folder) {
  const std::filesystem::path path(text);
  std::error_code ec;
  // Links resolved, so no name inside leads out.
  const auto item = path.is_absolute() ? std::filesystem::canonical(path, ec) : std::filesystem::path();
  // This call resets ec, so a failure to resolve the item shows only as an empty path, while ec
  // speaks for the folder alone.
  const auto folder = std::filesystem::canonical(own_folder, ec);
  if (!item.empty() && !ec) {
    // Compares whole path components, not characters: for the folder /a/data, the item
    // /a/data/logs matches, but /a/data2 does not, since "data2" differs from "data". The folder
    // itself matches too.
    const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), item.begin(), item.end());
    if (end == folder.end()) return item;
  }
  return make_error("Não foi possível mostrar " + std::string(text) +
                    ": só itens da pasta de dados da Murvela podem ser mostrados.");
}

shell::Plugin opener_plugin() {
  shell::Plugin plugin{"opener"};
  plugin.page_scripts.push_back(kLinkScript);
  plugin.sync("open_url", [](const shell::CallContext&, const Json& args) -> Result<Json> {
    auto url = shell::arg<std::string>("open_url", args, "url");
    if (!url) return url.take_error();
    // Choosing the program would let a page run any program on the machine.
    auto with = shell::arg<std::optional<std::string>>("open_url", args, "with");
    if (!with) return with.take_error();
    if (*with) return make_error("Abrir com outro programa não é permitido.");
    // Must come before the start below, which hands the address on without looking at it again.
    if (auto checked = check_url(*url); !checked) return checked.take_error();
    if (auto started =
            start_detached(QStringLiteral("xdg-open"), {QString::fromStdString(with_lowercase_scheme(*url))});
        !started)
      return started.take_error();
    return Json(nullptr);
  });
  plugin.sync("reveal_item_in_dir", [](const shell::CallContext& call, const Json& args) -> Result<Json> {
    auto text = shell::arg<std::string>("reveal_item_in_dir", args, "path");
    if (!text) return text.take_error();
    auto folder = call.app.app_data_dir();
    if (!folder) return folder.take_error();
    // From here on the resolved path is used, not the page's text, so what is shown is what was
    // compared.
    auto item = item_to_reveal(*text, *folder);
    if (!item) return item.take_error();
    if (auto shown = reveal(*item); !shown) return shown.take_error();
    return Json(nullptr);
  });
  return plugin;
}

}  // namespace murvela::plugins
