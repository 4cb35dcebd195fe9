#pragma once
// How the program's windows sit on the desktop, whatever the desktop does:
// windows that open maximised fill the screen also where no window manager
// maximises them, drop-down lists show a readable number of rows, and long
// work shows the busy cursor.
class QComboBox;
class QFileDialog;
class QFont;
class QWidget;

namespace farq::ui {

// The main window's face, "Comic Sans MS" (its menu and tab captions). Where
// that font is missing, Comic Neue (Debian's fonts-comic-neue) stands for it,
// then a plain sans-serif face: never the calligraphic face the system
// would pick for it.
QFont menuFont();

// A file dialog of the toolkit's own, large enough and in the detail view
// with its name column wide enough to read file names.
void readableFileDialog(QFileDialog& dialog);

// Rows a drop-down list shows at once; the rest scroll.
inline constexpr int kDropDownRows = 12;

// The combo box's list drops down under it with at most `rows` rows, in
// every style (some styles open lists as tall as the screen).
void limitDropDown(QComboBox* box, int rows = kDropDownRows);

// A top-level window takes the available area of its screen (the screen of
// its parent, else the primary one) and asks to be maximised.
void fillScreen(QWidget* window);

// Whether a window asked to open maximised.
bool wantsMaximised(const QWidget* window);

// In the middle of long work: the windows repaint and timers run, while the
// user's clicks and keys wait until the work is done.
void letWindowsPaint();

// While one lives, the program's windows show the busy cursor.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace farq::ui
