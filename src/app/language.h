#pragma once
// The toolkit's own texts (the file and print dialogs, the buttons of message
// boxes, the print preview's tools) in Brazilian Portuguese.
class QTranslator;

namespace farq::ui {

// Loads the toolkit's Brazilian Portuguese translation, from the folder
// "translations" beside the program or else from the toolkit's own folder,
// and installs it in the application. Returns the installed translator
// (owned by the application), nullptr when no translation was found: the
// dialogs then speak the toolkit's English.
QTranslator* installToolkitTranslation();

} // namespace farq::ui
