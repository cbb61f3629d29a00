/*
 * Loads Qt's Brazilian Portuguese catalogue and installs it application-wide, so the application
 * object must exist before the call.
 */
#include "shell/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace murvela::shell {

bool install_qt_translations(QObject* owner) {
  auto* translator = new QTranslator(owner);
  // "qt_pt_BR" gathers the catalogues of every Qt module.
  if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qt"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    // Deleting the translator also takes it off its owner, so a failed call leaves nothing behind.
    delete translator;
    return false;
  }
  return true;
}

}  // namespace murvela::shell
