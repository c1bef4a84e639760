/*
 * Checks the schedule values a user types and filters the keys of number boxes. The two validators
 * show their own warning and return false, so a caller needs no message of its own. The key
 * filters answer through keyAscii, where 0 means the key was used up or refused.
 */
#include "payees/how_often.h"

#include "payees/payee_dialog_drivers.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/number_entry.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <QApplication>
#include <QLineEdit>

#include <cmath>

namespace mv {

namespace {}

int LastDayofMonth(int month, int year) {
    switch (month) {
    // The remainder is the same for a two-digit and a full year, as 100 is a multiple of 4: 24 and
    // 2024 both give 29.
    case 2: return year % 4 == 0 ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    default: return 30;
    }
}

bool ValidDueDate(const QString& dateText, int code) {
    int day = 0, month = 0, yy = 0;
    qint16 packed = 0;
    TextToPackedDate(dateText, day, month, yy, packed);
    const int last = LastDayofMonth(month, yy);
    const QString head =
        QStringLiteral("Next Due Date:") + kCrLf + QStringLiteral("     ") + dateText + kCrLf;
    if (code == 3 && day != 1 && day != 15) {
        AlertExclaim(head + QStringLiteral("is not 1st or 15th!"));
        return false;
    }
    // In February 2024 the 15th and the 29th pass and the 28th is refused. Codes other than 3, 4
    // and 6 put no rule on the day.
    if (code == 4 && day != 15 && day != last) {
        AlertExclaim(head + QStringLiteral("is not 15th or end of month(") + vb::Str(last) + QStringLiteral(")!"));
        return false;
    }
    if (code == 6 && day != last) {
        AlertExclaim(head + QStringLiteral("is not end of month(") + vb::Str(last) + QStringLiteral(")!"));
        return false;
    }
    return true;
}

bool ValidHowOftenCount(int code, int& count) {
    if (!HowOftenHasCount(qint16(code))) {
        count = 1;
        return true;
    }
    const int max = code == 7 ? 127 : 255;
    if (count >= 1 && count <= max) return true;
    AlertExclaim(QStringLiteral("How Often:") + kCrLf + QStringLiteral("     ") + vb::Str(count) + kCrLf +
                 QStringLiteral("must be between 1 and") + vb::Str(max) +
                 (code == 7 ? QStringLiteral(" years!") : QStringLiteral("!")));
    return false;
}

void DigitKeyOnly(int& keyAscii) {
    if (keyAscii >= '0' && keyAscii <= '9') return;
    QApplication::beep();
    keyAscii = 0;
}

void NumericTxtKeyPress(int& keyAscii, QLineEdit* box, int maxLen) {
    if (keyAscii == 32 || keyAscii == 8) return;
    if (keyAscii >= '0' && keyAscii <= '9') {
        // A full box still takes a digit when its whole text is selected, since the digit then
        // replaces that text.
        if (box->text().size() >= maxLen && box->selectedText() != box->text()) {
            QApplication::beep();
            keyAscii = 0;
        }
        return;
    }
    // These keys must be caught before DigitKeyOnly, which would refuse them. With 12 in the box,
    // + gives 13 and - gives 11, and the number is left selected so that the next digit replaces
    // it.
    const QString up = QStringLiteral("+.=>"), down = QStringLiteral(",-<_");
    const QChar ch(keyAscii);
    if (up.contains(ch) || down.contains(ch)) {
        const double value = std::nearbyint(ValEdit(box->text())) + (up.contains(ch) ? 1 : -1);
        box->setText(QString::number(qint64(value)));
        box->selectAll();
        keyAscii = 0;
        return;
    }
    if (keyAscii == 27) {
        keyAscii = 0;
        return;
    }
    if (keyAscii == 3 || keyAscii == 22) return;
    DigitKeyOnly(keyAscii);
}

} // namespace mv
