/*
 * Carries values between the payee code and two dialogs that it knows just as stored callbacks. A
 * driver copies the current payee's headings and the caller's values into a form struct, passes it
 * to the installed window and reads the result from the same struct. A result above 0 means
 * confirmed, and then the edited values go back through the reference parameters. CurPay must hold
 * the payee before a driver is called, because the headings come from it.
 */
#include "payees/payee_dialog_drivers.h"

#include "data/transactions/payee_table.h"
#include "payees/payee_record.h"
#include "payees/payee_selection.h"
#include "platform/vb/vb_number.h"
#include "shell/hourglass.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <cmath>

namespace mv {

namespace {

// The slot is a function-local static, built on first use, so it exists whenever a window is
// installed. Until then the callback in it is empty.
AdrInfoWindow& AdrWindow() {
    static AdrInfoWindow w;
    return w;
}
PerTransWindow& PerWindow() {
    static PerTransWindow w;
    return w;
}

} // namespace

void SetAdrInfoWindow(AdrInfoWindow window) {
    AdrWindow() = std::move(window);
}

void SetPerTransWindow(PerTransWindow window) {
    PerWindow() = std::move(window);
}

bool HowOftenHasCount(qint16 code) {
    return code == 1 || code == 2 || code == 5 || code == 6 || code == 7;
}

QString AdrUsedByText(qint32 addressNo) {
    const qint32 k = PAYSQLCountForAddress(addressNo);
    if (k >= 2) return QStringLiteral(" used by ") + QString::number(k) + QStringLiteral(" Entities");
    return QString();
}

void ShowAdrInfo(std::array<QString, 14>& fields, QString& caption, qint16& result, qint32 addressNo) {
    HourglassOn();
    AdrInfoForm form;
    caption = form.caption;
    const qint16 kind = CurPay.PayeePayor;
    // The names are escaped so that an & in one, as in A & B, is shown and not read as an access
    // key mark.
    form.lblPayNam1 = PayeeTypeName(kind) + QStringLiteral(": ") + EscapeAmpersand(RTrim(CurPay.Pay_Name));
    form.lblPayNam2 = ForFromLabel(kind) + QStringLiteral(": ") + EscapeAmpersand(RTrim(CurPay.Pay_For)) +
                      QStringLiteral(" ") + ParenNumber(CurPay.Pay_No);
    if (addressNo > 0) {
        form.lblAddressNo = QStringLiteral("Address (") + QString::number(addressNo) + QStringLiteral(")") +
                            AdrUsedByText(addressNo);
        form.lblAdrNo = QString::number(addressNo);
    }
    for (int i = 0; i < 14; ++i) {
        const int field = i + 1;
        // Fields count from 1 here, so field 5 with its limit of 24 is element 4.
        form.maxLength[size_t(i)] = field == 5 ? 24 : field == 6 ? 2 : field == 7 ? 10 : 255;
        form.fields[size_t(i)] = fields[size_t(i)];
    }
    form.fieldCountTag = QStringLiteral(" 14");
    HourglassOff();
    if (AdrWindow()) AdrWindow()(form);
    result = form.result > 0 ? qint16(form.result) : 0;
    // With no window installed the result is 0 too. The caller's fields stay as they were, though
    // caption has already been set.
    if (result <= 0) return;
    for (int i = 0; i < 14; ++i)
        fields[size_t(i)] = form.fields[size_t(i)].trimmed();
}

void ShowPerTrans(qint16& dueDate, qint16& setNo, qint16& howOften, qint16& howOftenNo, QString& caption,
                  qint16& result) {
    HourglassOn();
    PerTransForm form;
    caption = form.caption;
    form.lblPerTrans[1] = EscapeAmpersand(RTrim(CurPay.Pay_Name));
    form.lblPerTrans[3] = EscapeAmpersand(RTrim(CurPay.Pay_For)) + ParenNumber(CurPay.Pay_No);
    if (CurPay.PayeePayor == 1) {
        form.lblPerTrans[0] = QStringLiteral("Payee:");
        form.lblPerTrans[2] = QStringLiteral(" For:");
    } else if (CurPay.PayeePayor == 2) {
        form.lblPerTrans[0] = QStringLiteral("Payor:");
        form.lblPerTrans[2] = QStringLiteral("From:");
    } else {
        form.lblPerTrans[0] = QStringLiteral("Payee/Payor:");
        form.lblPerTrans[2] = QStringLiteral(" For:");
    }
    int day = 0, month = 0, yy = 0;
    PackedDateText(dueDate, day, month, yy, form.txtDate);
    form.txtSetNum = QString::number(setNo);
    form.howOften = howOften;
    if (HowOftenHasCount(howOften)) form.countText = QString::number(howOftenNo);
    form.howOftenNo = howOftenNo;
    HourglassOff();
    if (PerWindow()) PerWindow()(form);
    result = form.result > 0 ? qint16(form.result) : 0;
    if (result <= 0) return;
    qint16 packed = 0;
    TextToPackedDate(form.txtDate, day, month, yy, packed);
    dueDate = packed;
    const double n = std::nearbyint(vb::Val(form.txtSetNum));
    // The clamp comes before the cast because a double outside the qint16 range has no defined
    // conversion: 40000 becomes 32767.
    setNo = qint16(std::clamp(n, -32768.0, 32767.0));
    howOften = form.howOften;
    // A code without a count goes back with 1, the value ValidHowOftenCount gives it too.
    howOftenNo = HowOftenHasCount(form.howOften) ? form.howOftenNo : 1;
}

} // namespace mv
