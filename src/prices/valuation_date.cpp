/*
 * Asks the user for the valuation date, records it in the current entity's row and converts it
 * between its text and number forms. EnterValuationDate chooses the text to offer and calls
 * AskValuationDate, which reads the stored date, repeats ShowDateBox until it has an answer and
 * passes the confirmed text to StoreValuationDate. The row image read before the box opens goes
 * along to the write, so a date recorded by another user while the box was up is noticed and not
 * overwritten. The entity comes from the global CurEntityNo, both for that read and for the write.
 */
#include "prices/valuation_date.h"

#include "data/core/entity_table.h"
#include "data/core/field_readers.h"
#include "data/core/row_image.h"
#include "data/core/sql_exec.h"
#include "data/core/table_module.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "platform/vb/vb_text.h"
#include "prices/price_readers.h"
#include "prices/price_update.h"
#include "shell/date_texts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "ui/toolkit/frmEditBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace mv {

namespace {
// The month of a "Mmm" abbreviation by its place in the fiscal-month string (the price
// program keeps the months in calendar order); 0 when it is not there.
int MonthIndexOf(const QString& abbreviation) {
    // Twelve names of three letters make the 36 characters searched.
    const QString months = DateFiscalMonths().left(36);
    const int position = vb::InStr(months, abbreviation.left(3));
    // "Mar" stands at position 7, and (7 + 2) / 3 gives 3. The length test keeps a shorter text
    // such as "Ma" from being found at the same place.
    return abbreviation.size() < 3 || position == 0 ? 0 : (position + 2) / 3;
}
} // namespace

// "033125" gives year 25, month 3 and day 31, so 250331. Characters after the sixth are ignored.
double MMDDYYToYYMMDD(const QString& text) {
    const QString t = vb::Trim(text);
    if (t.size() < 6) return 0;
    int year = 0, month = 0, day = 0;
    // A stored date that is not six digits counts as no date rather than stopping the update.
    if (!WholeNumber(vb::Mid(t, 5, 2), year) || !WholeNumber(vb::Mid(t, 1, 2), month) ||
        !WholeNumber(vb::Mid(t, 3, 2), day))
        return 0;
    return year * 10000.0 + month * 100.0 + day;
}

QString YYMMDDToMMDDYY(double value) {
    // Month and day, then the year, each kept at two digits with leading zeros.
    const long long number = std::llround(value);
    // 50331 splits into year 5 and remainder 331, which the padding turns into "0331" and "05", so
    // "033105". Without it the leading zeros would be lost and the text would be too short for
    // MMDDYYToYYMMDD.
    const long long year = number / 10000;
    return QString::number(number - year * 10000).rightJustified(4, QLatin1Char('0')) +
           QString::number(year).rightJustified(2, QLatin1Char('0'));
}

bool EnterValuationDate(QString& valuationDate) {
    QString offered;
    // A date already set is offered again in the box's form; otherwise the box starts with
    // yesterday's calendar date.
    if (!vb::Trim(valuationDate).isEmpty())
        offered = MMDDYYToMonDY(valuationDate);
    else
        offered = vb::FormatDate(vb::Now().date().addDays(-1), QStringLiteral("mmm dd yy")).value_or(QString());
    qint16 packed = 0;
    double yymmdd = 0;
    int yearMonth = 0, monthIndex = 0;
    // The number forms are not needed here and are dropped. The caller's date is replaced only
    // after a confirmed answer.
    if (AskValuationDate(QString(), 1, offered, packed, yymmdd, yearMonth, monthIndex) != 1) return false;
    valuationDate = DateToMMDDYY(offered);
    return true;
}

int AskValuationDate(const QString& referenceDate, int, QString& dateText, qint16& packed, double& yymmdd,
                     int& yearMonth, int& monthIndexOut) {
    const QString offered = vb::Trim(dateText).isEmpty() ? referenceDate : dateText;
    // The date the books hold while the box asks: the one typed is recorded over it.
    const RowImage held = ReadEntityValuationDate(CurEntityNo);
    QString text;
    int answer = 0;
    // Blanks confirmed ask again; a cancel always ends the question.
    do {
        // Each round starts from the offered text again, so a blank answer does not leave the next
        // box empty.
        text = offered;
        int row = 0, column = 0;
        answer = ShowDateBox(text, QStringLiteral("Valuation Date"), row, column);
    } while (answer == 1 && vb::Trim(text).isEmpty());
    if (answer != 1) return 0;
    dateText = text;
    StoreValuationDate(dateText, held, packed, yymmdd, yearMonth, monthIndexOut);
    return 1;
}

void SetUpDateBox(frmEditBox& box, const QString& dateText, const QString& caption, int row, int column) {
    box.setWindowTitle(caption);
    // The place is in twips: the default column 25 and row 10 give 3000 and 2400.
    MoveForm(&box, column * 120.0, row * 240.0, 3720, 1680);
    LoadFormPosition(caption, &box, false, true);
    QLabel* prompt = box.lblPrompt[0];
    prompt->setText(QStringLiteral("Da&te:"));
    prompt->setProperty("Tag", QStringLiteral("Date"));
    prompt->setGeometry(720 / TwipsPerPixel, prompt->y(), 600 / TwipsPerPixel, prompt->height());
    QLineEdit* field = box.txtEditField[0];
    field->setGeometry(1320 / TwipsPerPixel, 240 / TwipsPerPixel, 1440 / TwipsPerPixel, field->height());
    field->setText(dateText);
    field->setProperty("Tag", QStringLiteral("1"));
}

int ShowDateBox(QString& dateText, const QString& caption, int& row, int& column) {
    if (row == 0) row = 10;
    if (column == 0) column = 25;
    frmEditBox box;
    SetUpDateBox(box, dateText, caption, row, column);
    QLineEdit* field = box.txtEditField[0];
    for (;;) {
        field->selectAll();
        box.exec();
        // The second button's Tag tells how the box was closed. Anything but "OK" counts as a
        // cancel and leaves dateText alone.
        if (box.cmdEditBox[1]->property("Tag").toString() != QLatin1String("OK")) return 0;
        QString typed = field->text();
        if (ValidateMonDY(typed)) {
            dateText = typed;
            return 1;
        }
        // A rejected entry goes back into the same box, selected, for the user to correct.
        field->setText(typed);
    }
}

void StoreValuationDate(const QString& dateText, const RowImage& held, qint16& packed, double& yymmdd,
                        int& yearMonth, int& monthIndex) {
    int day = 0, month = 0, yy = 0;
    // Must come first: it fills the day, month, year and packed date that the write and the
    // numbers below use.
    TextToPackedDate(dateText, day, month, yy, packed);
    UpdateEntityValuationDate(CurEntityNo, packed, held);
    // Year 25, month 3 and day 31 give 250331 here, 2503 for yearMonth and 3 for monthIndex. These
    // are set whatever became of the write.
    yymmdd = yy * 10000.0 + month * 100.0 + day;
    yearMonth = yy * 100 + month;
    monthIndex = MonthIndexOf(dateText.left(3));
}

QString NoEntityForValuationDateText() {
    return QStringLiteral("The valuation date was not recorded in the books:") + vb::CrLf() +
           QStringLiteral("no entity was named when the price program started.");
}

RowImage ReadEntityValuationDate(long entityNo) {
    return entityNo > 0 ? USRReadValuationDate(entityNo) : RowImage{};
}

void UpdateEntityValuationDate(long entityNo, qint16 packed, const RowImage& held) {
    // Without a known entity the date must not land on some other entity's row.
    if (entityNo <= 0) {
        vb::MsgBox(NoEntityForValuationDateText(), vb::vbOKOnly | vb::vbExclamation);
        return;
    }
    const RowWrite w = USRWriteValuationDate(held, PackedDateToDate(packed));
    // Only a row that changed after `held` was read leads to the box below.
    if (w.result != RowWrite::ChangedMeanwhile) return;
    // Dates before 1900 are shown as "none", as is the 1801-01-01 that SqlDateLiteral gives for no
    // date.
    const auto text = [](const QString&, const QVariant& v) {
        const QDate d = v.toDate();
        return d.isValid() && d.year() >= 1900 ? d.toString(QStringLiteral("MMM d yyyy"))
                                               : QStringLiteral("none");
    };
    vb::MsgBox(
        ChangedMeanwhileText(QStringLiteral("The valuation date"),
                             ChangedMeanwhileLines(
                                 held, w.storedNow, w.changed,
                                 [](const QString&) { return QStringLiteral("Valuation date"); }, text, w.wanted)),
        vb::vbOKOnly | vb::vbExclamation);
}

QString SqlDateLiteral(qint16 packed) {
    QString text = packed == 0 ? QString() : vb::Trim(PackedDateTextSafe(packed, QStringLiteral("yyyy-mm-dd")));
    // Also catches a non-zero packed date whose text comes back blank, so the literal is not left
    // empty.
    if (text.isEmpty()) text = QStringLiteral("1801-01-01");
    return SQLQuote(text);
}

} // namespace mv
