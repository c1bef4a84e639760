#include "ui/toolkit/calendar_picker.h"

#include "platform/vb/vb_clock.h"
#include "shell/date_texts.h"
#include "shell/programs.h"
#include "ui/toolkit/MhCal.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <functional>

namespace mv {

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
