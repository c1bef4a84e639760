#include "ui/toolkit/dialog_keys.h"

#include "shell/date_texts.h"
#include "shell/forms.h"
#include "shell/programs.h"
#include "shell/strings.h"
#include "ui/toolkit/calendar_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

namespace mv {

AccelKeyResult PressAccelKey(const QKeyEvent* event, const std::vector<QCheckBox*>& checks,
                             const std::vector<QPushButton*>& buttons) {
    AccelKeyResult result;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return result;
    const QString text = event->text();
    if (text.size() != 1 || text.at(0).unicode() < 32) return result;
    result.key = UCaseKeyAscii(text.at(0).unicode());
    for (QCheckBox* check : checks)
        if (check && AccelKeyOf(check) == result.key) {
            check->toggle();
            check->setFocus();
            result.handled = true;
            return result;
        }
    for (QPushButton* button : buttons)
        if (button && button->isVisible() && AccelKeyOf(button) == result.key) {
            button->click();
            result.handled = true;
            return result;
        }
    return result;
}

void CalendarOrCalculator(QComboBox* field) {
    if (SystemParseDate(field->currentText()).has_value())
        CalendarForTextBox(field);
    else
        RunCalculator();
}

} // namespace mv
