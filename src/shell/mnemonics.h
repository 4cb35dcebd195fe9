#pragma once
// Keyboard accelerators of menus: every caption of one menu (or of the menu
// bar) gets a letter of its own, marked with "&" as the toolkit expects, and
// is shown with that letter underlined and otherwise exactly as written.
#include <QString>
#include <QStringList>

namespace farq {

// The captions with their accelerators marked, in the same order. A caption
// takes the first free letter among the initials of its words, else the first
// free letter of the caption; only letters and digits without accents serve
// (a key types them as they are), case aside. A caption that finds no free
// letter stays without one. A "&" already in a caption is doubled so that it
// shows as written.
QStringList withMnemonics(const QStringList& captions);

// The caption a marked text shows ("Ma&nutenção" shows "Manutenção").
QString shownCaption(const QString& marked);

// The accelerator of a marked text, upper case ("Ma&nutenção" gives 'N'); a
// null character when it has none.
QChar mnemonicOf(const QString& marked);

} // namespace farq
