/*
 * Asks for a range of set numbers, describes it and tests numbers against it. AskSetNumberRange
 * works on the two values its caller passes, while SetRangeCaption and SetNoInRange read slots 47
 * and 48 of SysSettings, so a new range counts for them once those slots hold it. A first set of 0
 * switches the range off. ValidSetNumText stands apart and checks a set number typed in another
 * window.
 */
#include "payees/pay_set_range.h"

#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/number_entry.h"
#include "shell/strings.h"
#include "ui/toolkit/frmEditBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace mv {

namespace {

// The number at the start of a field's text (0 when empty), rounded halves to even.
double FieldNumber(const QString& text) {
    return std::nearbyint(vb::Val(text));
}

void SetUpPair(frmEditBox& box, int i, const QString& caption, short value) {
    QLabel* prompt = box.lblPrompt[size_t(i)];
    QLineEdit* field = box.txtEditField[size_t(i)];
    prompt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each pair sits 480 twips below the one before: pair 0 at 240, pair 1 at 720.
    prompt->setGeometry(TwipsToPx(240), TwipsToPx(240 + i * 480), TwipsToPx(1080), TwipsToPx(240));
    prompt->setText(caption);
    prompt->setProperty("Tag", QStringLiteral("Number"));
    prompt->setVisible(true);
    field->setGeometry(TwipsToPx(1440), TwipsToPx(240 + i * 480), TwipsToPx(840),
                       std::max(TwipsToPx(240), field->sizeHint().height()));
    SetTxtMaxLength(field, 4);
    field->setText(QString::number(value));
    field->setVisible(true);
}

} // namespace

void AskSetNumberRange(short& firstSet, short& lastSet) {
    frmEditBox box;
    const QString caption = QStringLiteral("Use Set Number");
    MoveForm(&box, 5400, 1680, 3840, 2160);
    box.setWindowTitle(caption);
    LoadFormPosition(caption, &box, false, true);
    // The second prompt and field are requested here, before SetUpPair and setTabOrder use index
    // 1.
    box.AddPair(1);
    SetUpPair(box, 0, QStringLiteral("&From Set#:"), firstSet);
    SetUpPair(box, 1, QStringLiteral("  &To Set#:"), lastSet);
    QWidget::setTabOrder(box.txtEditField[0], box.txtEditField[1]);
    box.txtEditField[0]->setProperty("Tag", QStringLiteral("2"));
    for (;;) {
        box.exec();
        // Any tag but OK ends the loop with both references untouched; the form's position is
        // still saved below.
        if (box.cmdEditBox[1]->property("Tag").toString() != QLatin1String("OK")) break;
        const QString fromText = box.txtEditField[0]->text();
        const QString toText = box.txtEditField[1]->text();
        double f = FieldNumber(fromText);
        double t = FieldNumber(toText);
        // A From of 0 turns the range off whatever To holds. Otherwise an empty or smaller To
        // becomes From: 5 and blank, or 5 and 3, both give 5 to 5.
        if (f == 0) t = 0;
        if (t == 0 || t < f) t = f;
        if (f < 0 || f > 9999) {
            AlertExclaim(QStringLiteral("From Set Number:") + kCrLf + QStringLiteral("     ") + fromText +
                         kCrLf + QStringLiteral("must be between 0 and ") + vb::Str(9999) +
                         QStringLiteral("!"));
            continue;
        }
        if (t > 9999) {
            AlertExclaim(QStringLiteral("To Set Number:") + kCrLf + QStringLiteral("     ") + toText + kCrLf +
                         QStringLiteral("must be between ") + fromText + QStringLiteral(" and") +
                         vb::Str(9999) + QStringLiteral("!"));
            continue;
        }
        firstSet = short(f);
        lastSet = short(t);
        break;
    }
    SaveFormPosition(caption, &box);
}

QString SetRangeCaption() {
    const short first = SysSettings[47];
    if (first == 0) return QString();
    QString text = QStringLiteral("Set#") + vb::Str(first);
    // vb::Str puts a space before a non-negative number, which is why the literals end without
    // one.
    if (SysSettings[48] != first) text += QStringLiteral(" thru") + vb::Str(SysSettings[48]);
    return text;
}

bool SetNoInRange(qint32 setNo) {
    // Both ends belong to the range: with 5 and 9, set 9 is in and 10 is out. With 0 in slot 47,
    // slot 48 is not looked at.
    return SysSettings[47] == 0 || (SysSettings[47] <= setNo && setNo <= SysSettings[48]);
}

int ValidSetNumText(QWidget* window) {
    if (!window) window = QApplication::activeWindow();
    auto* field = window ? window->findChild<QLineEdit*>(QStringLiteral("txtSetNum")) : nullptr;
    // A window without the field has nothing to check and passes.
    if (!field) return -1;
    const QString text = field->text();
    const double n = std::nearbyint(ValEdit(text));
    if (n >= 0 && n <= 9999) return -1;
    AlertExclaim(QStringLiteral("Set Number ") + text + kCrLf +
                 QStringLiteral("cannot be less than 0 or greater than") + vb::Str(9999) +
                 QStringLiteral("!"));
    field->setFocus();
    return 0;
}

} // namespace mv
