/*
 * Builds the push buttons of a window's control array, sizes a button to its caption, and sets OK,
 * Cancel and Help in a row.
 */
#include "ui/toolkit/command_buttons.h"

#include "shell/forms.h"

#include <QPushButton>

#include <algorithm>

namespace mv {

QPushButton* NewCommandButton(QWidget* parent, const QString& array, int index, const char* caption,
                              const char* tip) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QStringLiteral("%1_%2").arg(array).arg(index));
    if (tip) button->setToolTip(QString::fromLatin1(tip));
    button->setAutoDefault(false);
    return button;
}

QSize CommandButtonSize(const QPushButton* button) {
    const QSize hint = button->sizeHint();
    return {std::max(TwipsToPx(972), hint.width()), std::max(TwipsToPx(372), hint.height())};
}

// windowWidth and top are pixels, as the twips are after conversion. The pitch is fixed, so a size
// wider than 1200 twips would make neighbours overlap. Element 0 is not touched.
void PlaceOkCancelHelp(const std::array<QPushButton*, 4>& buttons, int windowWidth, int top, QSize size) {
    const int helpLeft = windowWidth - TwipsToPx(1200);
    buttons[3]->setGeometry(helpLeft, top, size.width(), size.height());
    buttons[2]->setGeometry(helpLeft - TwipsToPx(1200), top, size.width(), size.height());
    buttons[1]->setGeometry(helpLeft - TwipsToPx(2400), top, size.width(), size.height());
}

} // namespace mv
