#pragma once

class QObject;

namespace murvela::shell {

// Qt's own Brazilian Portuguese texts (file dialogs, the page's context menus, message boxes), from the
// system's Qt translations: every text of the program is Portuguese, whatever the desktop's language. False
// when the system has none installed; the dialogs then speak English.
bool install_qt_translations(QObject* owner);

}  // namespace murvela::shell
