/*
 * Reads numbers out of text and works on single cells of a spreadsheet grid. LeadingNumber tries
 * PlainNumber first and falls back to a general scan that skips blanks and stops at the first
 * character that does not fit. ValEdit strips money signs, asks LeadingNumber whether there is a
 * nonzero number at all, and then leaves the strict reading to the default locale. The functions
 * that write, select or embolden a cell first move the grid's current column and row there.
 */
#include "shell/number_entry.h"

#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/hourglass.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace mv {

namespace {

// A plain number ("-12.50", "7"): read without building copies, to the same value as below.
// Engine code reads every amount of large grids through here.
bool PlainNumber(const QString& text, double& value) {
    const qsizetype n = text.size();
    char buf[40];
    // False is no verdict on the text: it only sends LeadingNumber on to its general scan, which
    // has no length limit.
    if (n == 0 || n > qsizetype(sizeof buf)) return false;
    qsizetype i = 0;
    const bool negative = text[0] == QLatin1Char('-');
    if (negative) ++i;
    int len = 0, before = 0, after = 0;
    bool dot = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= '0' && c <= '9') {
            ++(dot ? after : before);
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
        buf[len++] = char(c);
    }
    // ".5" and "12." are left to the general scan, which accepts both.
    if (before == 0 || (dot && after == 0)) return false;
    double d = 0;
    const auto [ptr, ec] = std::from_chars(buf, buf + len, d);
    if (ec != std::errc() || ptr != buf + len || !std::isfinite(d)) return false;
    value = negative ? -d : d;
    return true;
}

} // namespace

double LeadingNumber(const QString& text) {
    if (double plain = 0; PlainNumber(text, plain)) return plain;
    QString s;
    for (QChar c : text)
        if (c != ' ' && c != '\t' && c != '\n') s += c;
    if (s.startsWith("&H", Qt::CaseInsensitive) || s.startsWith("&O", Qt::CaseInsensitive)) {
        int base = s[1].toUpper() == 'H' ? 16 : 8;
        qsizetype i = 2;
        long long v = 0;
        for (; i < s.size(); ++i) {
            // "&H1F" gives 1 * 16 + 15 = 31 and "&O17" gives 1 * 8 + 7 = 15. The scan ends at the
            // first character that is no digit of the base: G counts as 16, a point as 99.
            int d = s[i].isDigit()
                        ? s[i].digitValue()
                        : (base == 16 && s[i].isLetter() ? s[i].toUpper().unicode() - 'A' + 10 : 99);
            if (d >= base) break;
            v = v * base + d;
            // Past 32 bits the text is no number the runtime could hold ("&H" and twenty
            // F's): refused as one, before the sum could overflow.
            if (v > 0xFFFFFFFFLL) return 0.0;
        }
        return double(v);
    }
    qsizetype i = 0;
    QString num;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) num += s[i++];
    bool digits = false, dot = false;
    for (; i < s.size(); ++i) {
        if (s[i].isDigit()) {
            num += s[i];
            digits = true;
        } else if (s[i] == '.' && !dot) {
            num += '.';
            dot = true;
        } else {
            break;
        }
    }
    if (!digits) return 0.0;
    if (i < s.size() && (s[i].toUpper() == 'E' || s[i].toUpper() == 'D')) {
        QString exp = "e";
        qsizetype j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        qsizetype start = j;
        while (j < s.size() && s[j].isDigit())
            exp += s[j++];
        if (j > start) num += exp;
    }
    double d = num.toDouble();
    return std::isfinite(d) ? d : 0.0;
}

double ValEdit(const QString& text) {
    QString s = text;
    qsizetype p = s.indexOf('%');
    // Both signs go before the parentheses are tested, so that "$(45.00)" also becomes "-45.00". A
    // percent is not divided: "7%" gives 7.
    if (p >= 0) s.remove(p, 1);
    p = s.indexOf('$');
    if (p >= 0) s.remove(p, 1);
    if (s.startsWith('(') && s.endsWith(')') && s.size() >= 2) s = "-" + s.mid(1, s.size() - 2);
    // Empty text, words and plain zeros end here without a message. "12abc" has the leading number
    // 12, goes on, fails the strict reading below and is reported.
    if (LeadingNumber(s) == 0) return 0.0;
    bool ok = false;
    double d = QLocale().toDouble(s.trimmed(), &ok);
    if (ok && std::isfinite(d)) return d;
    vb::MsgBox("Invalid number\r\n" + s, vb::vbOKOnly, ProgramTitle());
    return 0.0;
}

TrapOutcome PutSpreadText(vb::SpreadGrid& grid, int col, int row, const QVariant& value) {
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3.
    QString text =
        value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15) : value.toString();
    // Setting the column and the row cannot fail in the model; the text can be refused.
    grid.SetCol(col);
    grid.SetRow(row);
    for (;;) {
        // Row 0 and column 0 count as in range. Outside the range SetText is not called, and the
        // user gets the same question as for a refused text.
        bool inRange = row >= 0 && row <= grid.MaxRows() && col >= 0 && col <= grid.MaxCols();
        if (inRange && grid.SetText(text)) return TrapOutcome::Done;
        int answer = AlertAbortRetryIgnore(ErrorNumberText(vb::errInvalidPropertyValue) + "in row" +
                                           vb::Str(row) + " column" + vb::Str(col) + " for '" + text + "'");
        if (answer == vb::vbRetry) continue;
        // Abort used to end the program here; called while posting that would leave the
        // books half written, so the caller is told and winds its work back instead.
        return answer == vb::vbAbort ? TrapOutcome::Aborted : TrapOutcome::Ignored;
    }
}

bool GetSpreadCellVar(const vb::SpreadGrid& grid, int col, int row, QVariant& value) {
    return grid.GetText(col, row, value);
}

void GotoSpreadCell(vb::SpreadGrid& grid, int col, int row) {
    if (row <= 0 || col <= 0) return;
    grid.SetRow(row);
    grid.SetCol(col);
    grid.SetAction(vb::SS_ACTION_ACTIVE_CELL);
    if (grid.Visible()) grid.SetFocus();
}

void SetSpreadCellBold(vb::SpreadGrid& grid, int col, int row, bool bold) {
    // Unlike GotoSpreadCell this lets 0 and -1 through, as -1 stands for a whole row or column.
    if (col < -1 || row < -1) return;
    grid.SetBlockMode(false);
    grid.SetCol(col);
    grid.SetRow(row);
    grid.SetFontBold(bold);
}

} // namespace mv
