#include "ui/toolkit/calendar_picker.h"

#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "shell/date_texts.h"
#include "shell/programs.h"
#include "ui/toolkit/MhCal.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <functional>

namespace mv {

int CalMonth = 0, CalDay = 0, CalYear = 0;
bool CalCancelled = false;

CalRequestType& CalRequest() {
    static CalRequestType request;
    return request;
}

int CalDaysInMonth(int month, int year) {
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    default:
        return 31;
    }
}

int CalFirstWeekday(int month, int year) {
    return FirstWeekdayOfMonth(month, year);
}

int CalWidenYear(int year) {
    if (year >= 0 && year < 40) return 2000 + year;
    if (year >= 40 && year < 100) return 1900 + year;
    return year;
}

void CalMoveDays(int& month, int& day, int& year, int n) {
    day += n;
    while (day > CalDaysInMonth(month, year)) {
        day -= CalDaysInMonth(month, year);
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    while (day <= 0) {
        if (--month < 1) {
            month = 12;
            --year;
        }
        day += CalDaysInMonth(month, year);
    }
}

QString CalMonDYText(int month, int day, int year) {
    const QString mdy = QStringLiteral("%1-%2-%3")
                            .arg(month, 2, 10, QLatin1Char(' '))
                            .arg(day, 2, 10, QLatin1Char(' '))
                            .arg(year, 4, 10, QLatin1Char('0'));
    return MDYTextToMonDY(mdy);
}

void CalParseMonDY(const QString& text, int& month, int& day, int& year) {
    if (text.trimmed().isEmpty()) {
        month = 0;
        day = 0;
        year = 0;
        return;
    }
    static const QString months = QStringLiteral("JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC");
    const QString abbr = text.left(3).toUpper();
    const int pos = abbr.size() == 3 ? int(months.indexOf(abbr)) : -1;
    month = pos >= 0 && pos % 3 == 0 ? pos / 3 + 1 : 1;
    day = int(vb::Val(text.mid(4, 2)));
    year = CalWidenYear(int(vb::Val(text.right(2))));
}

bool ShowCalendar(short& month, short& day, short& year) {
    int m = month, d = day, y = year;
    if (m < 1 || m > 12 || d < 1 || d > 31 || y < 0) {
        const QDate today = vb::Now().date();
        m = today.month();
        d = today.day();
        y = today.year();
    } else {
        y = CalWidenYear(y);
    }
    CalRequestType& request = CalRequest();
    request.startMonth = m;
    request.startDay = d;
    request.startYear = y;
    request.backColor = QColor(255, 255, 255);
    request.selectColor = QColor(128, 128, 128);
    request.result = 0;
    CalMonth = m;
    CalDay = d;
    CalYear = y;
    // Whatever way the window goes, it answers Cancel unless OK says otherwise.
    CalCancelled = true;
    {
        // The calendar belongs to the window that asked for it and hands the activation back
        // to it when it closes (without a window manager nothing else would).
        MhCal window(QApplication::activeWindow());
        window.exec();
    }
    if (CalCancelled) {
        request.result = 1;
        return false;
    }
    month = short(CalMonth);
    day = short(CalDay);
    year = short(CalYear);
    return true;
}

namespace {

QString CalendarOnText(const QString& text, bool& chosen) {
    int m = 0, d = 0, y = 0;
    CalParseMonDY(text, m, d, y);
    short month = short(m), day = short(d), year = short(y);
    chosen = ShowCalendar(month, day, year);
    return chosen ? CalMonDYText(month, day, year) : text;
}

// The calendar on a box's text; a chosen date is written back, and the box gets the focus.
void CalendarForBox(QWidget* box, const QString& text, const std::function<void(const QString&)>& write) {
    bool chosen = false;
    const QString date = CalendarOnText(text, chosen);
    if (chosen) write(date);
    box->setFocus();
}

} // namespace

void CalendarForTextBox(QLineEdit* box) {
    if (box) CalendarForBox(box, box->text(), [box](const QString& date) { box->setText(date); });
}

void CalendarForTextBox(QComboBox* box) {
    if (box) CalendarForBox(box, box->currentText(), [box](const QString& date) { box->setEditText(date); });
}

void CalendarOrCalculator(QComboBox* field) {
    if (SystemParseDate(field->currentText()).has_value())
        CalendarForTextBox(field);
    else
        RunCalculator();
}

void ShowCalendarToday() {
    short month = 0, day = 0, year = 0;
    ShowCalendar(month, day, year);
}

} // namespace mv
