/*
 * Shows a fixed page in a single web view and blocks in the event loop until it ends, giving back
 * the loop's exit code.
 */
#include "shell/placeholder_window.h"

#include <QApplication>
#include <QWebEngineView>

namespace murvela::shell {

QString placeholder_page_html() {
  return QStringLiteral(
      "<!doctype html><html lang=\"pt-BR\"><head><meta charset=\"utf-8\"><title>Murvela</title></head>"
      "<body style=\"margin:0;background:#18181b;color:#f4f4f5;font-family:sans-serif;display:flex;"
      "align-items:center;justify-content:center;height:100vh\"><h1>Murvela — chat de voz com os amigos</h1>"
      "</body></html>");
}

int run_placeholder_window(int argc, char** argv) {
  // Qt needs the application object before any widget; declared first, it is also destroyed after
  // the view.
  QApplication app(argc, argv);
  QWebEngineView view;
  view.resize(1200, 780);
  view.setHtml(placeholder_page_html());
  view.setWindowTitle(QStringLiteral("Murvela"));
  view.show();
  return app.exec();
}

}  // namespace murvela::shell
