/*
 * Runs a modal pick list and the type-ahead search for list boxes. ShowListBox sizes and places
 * the window, fills it through an order table, waits in exec and turns a button's Tag or the
 * current row into a number; ShowListBoxInOrder calls it with an identity order. CListSearch keeps
 * the typed prefix between key presses and finds lines through FindListString. It needs SetClient
 * first: without a list, KeyPress hands each key back.
 */
#include "ui/toolkit/list_box.h"

#include "platform/desktop/hourglass.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_date.h"
#include "shell/forms.h"
#include "shell/hourglass.h"
#include "shell/numbers.h"
#include "ui/toolkit/frmListbox.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

namespace mv {

namespace {

std::function<void()>& BeepHandler() {
    static std::function<void()> handler;
    return handler;
}

void Beep() {
    if (BeepHandler())
        BeepHandler()();
    else
        QApplication::beep();
}

// Seconds on the monotonic clock: a pause is measured the same across midnight or a clock change.
double NowSeconds() {
    return vb::Timer();
}

} // namespace

void CListSearch::SetBeepHandler(std::function<void()> handler) {
    BeepHandler() = std::move(handler);
}

void CListSearch::SetClient(QListWidget* list) {
    SetClient(static_cast<QObject*>(list));
}

void CListSearch::SetClient(QObject* object) {
    auto* list = qobject_cast<QListWidget*>(object);
    if (!list)
        throw ClientError{long(0x80040001), QStringLiteral("CListSearch.Client"),
                          QStringLiteral("Client property must be of type ListBox.")};
    m_client = list;
    m_lastMatch = NowSeconds();
}

int FindListString(const QListWidget* list, int start, const QString& text) {
    const int n = list->count();
    if (n == 0) return -1;
    if (start < -1 || start >= n) start = -1;
    // k runs up to n, so the start line itself is tried last: with 5 lines and start 3 the order
    // is 4, 0, 1, 2, 3. A start of -1 gives 0 to 4.
    for (int k = 1; k <= n; ++k) {
        const int i = (start + k) % n;
        if (list->item(i)->text().startsWith(text, Qt::CaseInsensitive)) return i;
    }
    return -1;
}

int CListSearch::KeyPress(int keyAscii) {
    if (!m_client) return keyAscii;
    int start;
    // The limit counts from the last match, not from the last key, so a key that finds nothing
    // does not extend it. With 2000, a key 2.5 seconds after the match begins a new text.
    if (m_active && NowSeconds() - m_lastMatch > double(m_timeLimit) / 1000.0) m_active = false;
    // A text being extended is searched from the top, so the current line can match again; a new
    // text starts below the current row, so a first letter moves on from it.
    if (m_active) {
        start = -1;
    } else {
        m_searchText.clear();
        m_active = true;
        start = m_client->currentRow();
    }
    if (keyAscii == 8) {
        // Backspace with nothing typed is left to the list.
        if (m_searchText.isEmpty()) return keyAscii;
        m_searchText.chop(1);
        Search(start);
        return 0;
    }
    if (keyAscii >= 32) {
        const QString typed = QString(QChar(keyAscii));
        // The same letter again: the list moves to its next line with that letter itself.
        if (m_searchText.size() == 1 && m_searchText == typed) return keyAscii;
        m_searchText += typed;
        Search(start);
        return 0;
    }
    return keyAscii;
}

void CListSearch::Search(int start) {
    const int found = m_searchText.isEmpty() ? -1 : FindListString(m_client, start, m_searchText);
    // A typed character that matches nothing is taken off again: after "sm" has matched, "smx"
    // falls back to "sm", and the row and the time of the last match stay as they were.
    if (found < 0) {
        m_searchText.chop(1);
        if (m_audibleError) Beep();
        return;
    }
    m_client->setCurrentRow(found);
    m_lastMatch = NowSeconds();
}

void ClampListWidth(short& width, short leftCol, short& leftResult) {
    if (width < 32) width = 32;
    if (width > 76) width = 76;
    // Width 60 with no column given lands at 40 - 64 / 2 = 8.
    leftResult = leftCol != 0 ? leftCol : short(40 - (width + 4) / 2);
}

QString ListBoxIniKey(const QString& caption) {
    const QString key = TextBeforeDash(caption);
    // Both captions share one key, so the two lists share one saved position.
    if (key == QLatin1String("Select Payee") || key == QLatin1String("Select Payor"))
        return QStringLiteral("Select Payee/Payor");
    return key;
}

long LenMax(const QStringList& items, long n) {
    long longest = 0;
    // Element 0 is the caption and is not measured; an n past the end of the list stops at its
    // last entry.
    for (long i = 1; i <= n && i < items.size(); ++i)
        longest = std::max(longest, long(items.at(int(i)).size()));
    return longest;
}

short MinInt(short a, short b) {
    return a < b ? a : b;
}

void PrinterNewPage(QPrinter& printer, QPainter& painter) {
    printer.newPage();
    painter.setBackgroundMode(Qt::TransparentMode);
}

short ShowListBox(const QStringList& items, const std::vector<long>& order, long count, long position,
                  short& width, short& topRow, short leftCol, short& bottomRow, short, short) {
    int top = topRow, bottom = bottomRow, rows = 0;
    CalcBoxRows(count, 1, 3, top, bottom, rows);
    topRow = short(top);
    bottomRow = short(bottom);
    short left = 0;
    ClampListWidth(width, leftCol, left);

    frmListbox window;
    MoveForm(&window, left * 120.0, top * 240.0, (width + 6) * 120.0, rows * 240.0);
    const QString caption = items.isEmpty() ? QString() : items.at(0);
    window.setWindowTitle(caption);
    // Called after MoveForm, so any position it applies overrides the computed one.
    LoadFormPosition(ListBoxIniKey(caption), &window, false, true);
    window.lstListBox->setUpdatesEnabled(false);
    for (long i = 1; i <= count; ++i) {
        const long index = i < long(order.size()) ? order[size_t(i)] : -1;
        // A bad order entry shows an empty line rather than failing the whole list.
        window.lstListBox->addItem(index >= 0 && index < items.size() ? items.at(int(index)) : QString());
    }
    window.lstListBox->setUpdatesEnabled(true);
    if (count > 0) {
        // The 1-based position is clamped into the list: with 5 lines, 0 gives row 0 and 9 gives
        // row 4.
        long line = position < 1 ? 0 : position > count ? count - 1 : position - 1;
        window.lstListBox->setCurrentRow(int(line));
    }
    window.exec();
    // The Tag is read after exec, while the window still exists. Without a special Tag the row
    // counts; no current row is -1, which plus 1 gives the same 0 as a cancel.
    const QString tag = window.cmdListBox[1]->property("Tag").toString();
    short result;
    if (tag == QLatin1String("True"))
        result = 0;
    else if (tag == QLatin1String("-1"))
        result = -1;
    else
        result = short(window.lstListBox->currentRow() + 1);
    SaveFormPosition(ListBoxIniKey(window.windowTitle()), &window);
    return result;
}

void ShowListBoxInOrder(const QStringList& items, long count) {
    // One element more than count, because lines are numbered from 1 and element 0 stays unused.
    std::vector<long> order(size_t(count) + 1);
    for (long i = 1; i <= count; ++i)
        order[size_t(i)] = i;
    short width = 60, top = 0, bottom = 0;
    // The pointer is normal while the list is up, and as it was afterwards.
    const bool busy = desk::IsHourglassOn();
    HourglassOff();
    ShowListBox(items, order, count, 1, width, top, 0, bottom);
    if (busy) HourglassOn();
}

} // namespace mv
