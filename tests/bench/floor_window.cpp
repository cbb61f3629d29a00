// The floor of the start-up benchmark: the least a program on this engine can do. One QtWebEngine window that
// loads a one-line page from a custom scheme served from memory, nothing else.
#include <QApplication>
#include <QBuffer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {

constexpr char kPage[] =
    "<!doctype html><html lang=\"pt-BR\" style=\"background:#07080d\"><meta charset=\"utf-8\">"
    "<title>floor</title><body style=\"color:#fff;font:16px sans-serif\"><main id=\"floor\">Murvela</main>";

class PageHandler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    auto* buffer = new QBuffer(job);
    buffer->setData(kPage);
    job->reply("text/html", buffer);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QWebEngineUrlScheme scheme("floor");
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
  QWebEngineUrlScheme::registerScheme(scheme);
  QApplication app(argc, argv);
  QWebEngineProfile::defaultProfile()->installUrlSchemeHandler("floor", new PageHandler(&app));
  QWebEngineView view;
  view.resize(1200, 780);
  view.load(QUrl("floor://app/index.html"));
  view.show();
  return app.exec();
}
