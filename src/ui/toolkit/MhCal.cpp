/*
 * Lets the user pick a date by mouse, keys or buttons. The date lives in CalDay, CalMonth and
 * CalYear, shared by the dialog, its grid and the caller; each move changes them directly, and
 * DrawMonth then brings the day into range and repaints. Browsing therefore alters the date before
 * any answer is given, and the caller must look at CalCancelled before using it. CalRequest
 * supplies colours and an optional position, which have to be set before the dialog is
 * constructed.
 */
#include "ui/toolkit/MhCal.h"

#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "ui/toolkit/calendar_dates.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/dialog_keys.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace mv {

namespace {

const QString kSection = QStringLiteral("Calendar");
// Cut by position, three letters a day: column 3 starts at letter 9 and gives Wed. The columns are
// those of DayRect, so Sunday is the first in both.
const QString kWeekdays = QStringLiteral("SunMonTueWedThuFriSat");

} // namespace

MhCalGrid::MhCalGrid(MhCal* owner) : QWidget(owner), m_owner(owner) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the background for this widget, so paintEvent has to fill the whole area
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize MhCalGrid::sizeHint() const {
    const QFontMetrics fm(font());
    const int cellW = fm.horizontalAdvance(QStringLiteral("Wed")) + 14;
    const int cellH = fm.height() + 8;
    // Seven rows are one of headings and six of weeks, the most a month can span. The extra pixel
    // holds the closing grid line.
    return {cellW * 7 + 1, cellH * 7 + 1};
}

void MhCalGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const CalRequestType& request = CalRequest();
    p.fillRect(rect(), request.backColor);
    // Fractional cell sizes spread the leftover pixels over the grid. DayRect uses the same
    // formula, and the two must stay alike or the days drift off the lines.
    const double cw = (width() - 1) / 7.0, ch = (height() - 1) / 7.0;
    // The empty grid with the weekday headings.
    p.setPen(Qt::black);
    for (int i = 0; i <= 7; ++i) {
        p.drawLine(QPointF(i * cw, 0), QPointF(i * cw, height() - 1));
        p.drawLine(QPointF(0, i * ch), QPointF(width() - 1, i * ch));
    }
    for (int c = 0; c < 7; ++c)
        p.drawText(QRectF(c * cw, 0, cw, ch), Qt::AlignCenter, kWeekdays.mid(c * 3, 3));
    // The days, the selected one filled.
    const int days = CalDaysInMonth(CalMonth, CalYear);
    for (int d = 1; d <= days; ++d) {
        const QRect cell = m_owner->DayRect(d);
        if (d == CalDay) {
            // Drawn one pixel smaller on each side, to leave the grid lines visible.
            p.fillRect(cell.adjusted(1, 1, -1, -1), request.selectColor);
            p.setPen(Qt::white);
        } else {
            p.setPen(Qt::black);
        }
        p.drawText(cell, Qt::AlignCenter, QString::number(d));
    }
}

void MhCalGrid::keyPressEvent(QKeyEvent* event) {
    // A key that GridKey declines is passed on by QWidget to the dialog, which handles Esc and
    // Enter.
    if (!m_owner->GridKey(event->key(), event->modifiers())) QWidget::keyPressEvent(event);
}

void MhCalGrid::mousePressEvent(QMouseEvent* event) {
    // The press just notes the point; the day is chosen at release from this point, so dragging to
    // another cell makes no difference.
    m_down = event->position().toPoint();
    m_pressed = true;
    setFocus();
}

void MhCalGrid::mouseReleaseEvent(QMouseEvent*) {
    // The release after a double click finds no pending press and is skipped.
    if (!m_pressed) return;
    m_pressed = false;
    const int day = m_owner->DayAt(m_down);
    if (day > 0) {
        CalDay = day;
        m_owner->Label1->clear();
        update();
    }
}

void MhCalGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    m_down = event->position().toPoint();
    const int day = m_owner->DayAt(m_down);
    // On a heading or empty cell the day stays as it was, and OK answers with it.
    if (day > 0) CalDay = day;
    m_owner->OK();
}

MhCal::MhCal(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MhCal"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    SetFormBorderStyle(this, 3);
    HourglassOn();
    Picture2 = new MhCalGrid(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    BlankPicture = new QWidget(this);
    BlankPicture->setObjectName(QStringLiteral("BlankPicture"));
    BlankPicture->setVisible(false);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    // The place in this list is the button's index: 1 to 7 are the commands, 8 to 19 the months,
    // so month m is button 7 + m. The layouts and connections below count on this order.
    const char* captions[] = {"",     "O&K",  "Cancel", "&Next Month", "&Prev Month", "Nex&t Year", "Prev Y&ear",
                              "&Help", "&Jan", "&Feb",   "&Mar",        "Ap&r",        "Ma&y",       "J&un",
                              "Ju&l",  "Au&g", "&Sep",   "&Oct",        "No&v",        "&Dec"};
    NewCommandButtons(this, cmdCalendar, QStringLiteral("cmdCalendar"), captions, 1);
    cmdCalendar[1]->setDefault(true);
    auto* side = new QVBoxLayout;
    for (int i = 1; i <= 7; ++i)
        side->addWidget(cmdCalendar[i]);
    side->addStretch();
    auto* months = new QGridLayout;
    for (int i = 0; i < 12; ++i)
        months->addWidget(cmdCalendar[8 + i], i / 6, i % 6);
    auto* left = new QVBoxLayout;
    left->addWidget(Picture2, 1);
    left->addWidget(Label1);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(side);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top, 1);
    outer->addLayout(months);

    connect(cmdCalendar[1], &QPushButton::clicked, this, [this] { OK(); });
    connect(cmdCalendar[2], &QPushButton::clicked, this, [this] { Cancel(); });
    connect(cmdCalendar[3], &QPushButton::clicked, this, [this] { NextMonth(); });
    connect(cmdCalendar[4], &QPushButton::clicked, this, [this] { PrevMonth(); });
    connect(cmdCalendar[5], &QPushButton::clicked, this, [this] { NextYear(); });
    connect(cmdCalendar[6], &QPushButton::clicked, this, [this] { PrevYear(); });
    connect(cmdCalendar[7], &QPushButton::clicked, this, [this] { Help(); });
    for (int m = 1; m <= 12; ++m)
        connect(cmdCalendar[7 + m], &QPushButton::clicked, this, [this, m] { SetMonth(m); });
    std::vector<QWidget*> feedback;
    for (int i = 1; i <= 19; ++i)
        feedback.push_back(cmdCalendar[i]);
    InstallFocusFeedback(this, feedback);

    adjustSize();
    LoadFormPosition(kSection, this, false, true);
    const CalRequestType& request = CalRequest();
    // A requested position wins over the saved one; -1 in either coordinate leaves the saved one
    // in force.
    if (request.top != -1 && request.left != -1)
        MoveForm(this, request.left, request.top, FormWidth(this), FormHeight(this));
    // Also corrects a start day that the month does not have.
    DrawMonth();
    Picture2->setFocus();
    HourglassOff();
}

MhCal::~MhCal() = default;

// Row 0 holds the headings, hence the + 1. If the month starts in column 3, day 15 gives 3 + 14 =
// 17, so row 17 / 7 + 1 = 3 and column 17 % 7 = 3.
QRect MhCal::DayRect(int day) const {
    const int w = CalFirstWeekday(CalMonth, CalYear);
    const int row = (w + day - 1) / 7 + 1;
    const int col = (w + day - 1) % 7;
    const double cw = (Picture2->width() - 1) / 7.0, ch = (Picture2->height() - 1) / 7.0;
    const QPointF topLeft(col * cw, row * ch), bottomRight((col + 1) * cw, (row + 1) * ch);
    // QRect counts its bottom right corner as inside, so one pixel comes off to keep neighbouring
    // cells from overlapping.
    return QRect(topLeft.toPoint(), bottomRight.toPoint() - QPoint(1, 1));
}

// Gives 0 for the headings and the empty cells. A point on the line between days 10 and 11 of one
// week fits both, and the lower day wins because the search goes upwards.
int MhCal::DayAt(const QPoint& point) const {
    const int days = CalDaysInMonth(CalMonth, CalYear);
    for (int d = 1; d <= days; ++d) {
        const QRect r = DayRect(d);
        // Edges count as inside.
        if (point.x() >= r.left() && point.x() <= r.right() + 1 && point.y() >= r.top() && point.y() <= r.bottom() + 1)
            return d;
    }
    return 0;
}

void MhCal::DrawMonth() {
    setWindowTitle(vb::MonthName(CalMonth) + QStringLiteral(",") + vb::Str(CalYear));
    const int days = CalDaysInMonth(CalMonth, CalYear);
    // Going from January 31 to February lands on the 28th or 29th. The lost day is not remembered,
    // so moving on to March keeps the shorter date.
    if (CalDay > days) CalDay = days;
    if (CalDay < 1) CalDay = 1;
    Label1->clear();
    Picture2->update();
}

void MhCal::MoveDays(int n) {
    // All three parts go along, since a step of days can leave the month or year.
    CalMoveDays(CalMonth, CalDay, CalYear, n);
    DrawMonth();
}

// December rolls over to January of the next year. The focus returns to the grid because a click
// left it on the button, where the grid's keys would not work.
void MhCal::NextMonth() {
    if (++CalMonth > 12) {
        CalMonth = 1;
        ++CalYear;
    }
    DrawMonth();
    Picture2->setFocus();
}

void MhCal::PrevMonth() {
    if (--CalMonth < 1) {
        CalMonth = 12;
        --CalYear;
    }
    DrawMonth();
    Picture2->setFocus();
}

// February 29 becomes the 28th in DrawMonth when the new year is not a leap year.
void MhCal::NextYear() {
    ++CalYear;
    DrawMonth();
    Picture2->setFocus();
}

void MhCal::PrevYear() {
    --CalYear;
    DrawMonth();
    Picture2->setFocus();
}

// Expects 1 to 12 and keeps the year; both the month buttons and the grid letters come here.
void MhCal::SetMonth(int month) {
    CalMonth = month;
    DrawMonth();
    Picture2->setFocus();
}

void MhCal::Help() {
    CallHelp(QStringLiteral("Calendar"));
    cmdCalendar[1]->setFocus();
}

// The chosen date is already in the shared variables, so only the answer is recorded. m_answered
// is set before accept so that closeEvent cannot turn the answer into a cancel.
void MhCal::OK() {
    CalCancelled = false;
    m_answered = true;
    CalRequest().result = 0;
    SaveFormPosition(kSection, this);
    accept();
}

// The date is not put back to its starting value; CalCancelled alone tells the caller to ignore
// it.
void MhCal::Cancel() {
    CalCancelled = true;
    m_answered = true;
    SaveFormPosition(kSection, this);
    reject();
}

void MhCal::done(int result) {
    // The window that opened the calendar gets the activation back before the calendar goes:
    // once it is gone, an X server without a window manager takes the focus to the root
    // window and refuses a later request, leaving that window without the keyboard.
    if (QWidget* opener = parentWidget(); opener && opener->isVisible()) opener->activateWindow();
    QDialog::done(result);
}

void MhCal::closeEvent(QCloseEvent* event) {
    // The title-bar close button answers Cancel, never the date of an earlier use.
    if (!m_answered) {
        CalCancelled = true;
        m_answered = true;
        SaveFormPosition(kSection, this);
    }
    QDialog::closeEvent(event);
}

void MhCal::keyPressEvent(QKeyEvent* event) {
    // QDialog's own Esc handling would reject without setting CalCancelled.
    if (event->key() == Qt::Key_Escape) return Cancel();
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) return Help();
    if (PrintFormOnKey(event)) return;
    QDialog::keyPressEvent(event);
}

// True means the key was used up. Combinations with Ctrl or Alt are declined at once, and Shift
// matters just for Page Up and Page Down, where it turns months into years.
bool MhCal::GridKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool shift = modifiers & Qt::ShiftModifier;
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return false;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Minus:
        MoveDays(-1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Plus:
    // Lets the plus key work without Shift where the two signs share a key.
    case Qt::Key_Equal:
        MoveDays(1);
        return true;
    case Qt::Key_Up:
        MoveDays(-7);
        return true;
    case Qt::Key_Down:
        MoveDays(7);
        return true;
    case Qt::Key_Home:
        CalDay = 1;
        DrawMonth();
        return true;
    case Qt::Key_End:
        CalDay = CalDaysInMonth(CalMonth, CalYear);
        DrawMonth();
        return true;
    case Qt::Key_PageUp:
        shift ? PrevYear() : PrevMonth();
        return true;
    case Qt::Key_PageDown:
        shift ? NextYear() : NextMonth();
        return true;
    // These letters are the ones underlined on the command buttons, here usable without Alt.
    case Qt::Key_N:
        NextMonth();
        return true;
    case Qt::Key_P:
        PrevMonth();
        return true;
    case Qt::Key_T:
        NextYear();
        return true;
    case Qt::Key_E:
        PrevYear();
        return true;
    case Qt::Key_K:
        OK();
        return true;
    case Qt::Key_H:
    case Qt::Key_F1:
        Help();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return false; // the dialog's Cancel and default button
    default:
        break;
    }
    // The place of a letter is its month, matching the underlined letters of the month buttons: U
    // is at index 5 and gives month 6, June. Letters not in the list give -1 and change nothing.
    static const QString letters = QStringLiteral("JFMRYULGSOVD");
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const int m = int(letters.indexOf(QChar(key)));
        if (m >= 0) SetMonth(m + 1);
    }
    // Space and every other key: nothing.
    return true;
}

} // namespace mv
