#pragma once
// Command buttons as the windows build them: control arrays of push buttons.
#include <QSize>
#include <QString>

#include <array>
#include <cstddef>

class QPushButton;
class QWidget;

namespace mv {

// Button `index` of the array `array`: its caption, objectName "<array>_<index>", its tip
// when one is given, and no auto-default, so that Enter goes to the window's one default
// button whichever button has the focus.
QPushButton* NewCommandButton(QWidget* parent, const QString& array, int index, const char* caption,
                              const char* tip = nullptr);

// Elements first to N-1 of the array, each from the caption (and tip) of the same index.
template <std::size_t N>
void NewCommandButtons(QWidget* parent, std::array<QPushButton*, N>& buttons, const QString& array,
                       const char* const (&captions)[N], std::size_t first,
                       const char* const* tips = nullptr) {
    for (std::size_t i = first; i < N; ++i)
        buttons[i] = NewCommandButton(parent, array, int(i), captions[i], tips ? tips[i] : nullptr);
}

// A command button's size: what its caption needs, and at least 972 by 372 twips.
QSize CommandButtonSize(const QPushButton* button);

// OK, Cancel and Help (elements 1 to 3) in a row at top, all of the given size: Help 1200
// twips left of the window's right edge, the others 1200 twips apart to its left.
void PlaceOkCancelHelp(const std::array<QPushButton*, 4>& buttons, int windowWidth, int top, QSize size);

} // namespace mv
