/*
 * Keeps the fiscal calendar in shared globals and derives the month tables from it.
 * ApplyEntityCalendar checks a new text, turns DaysInMonth by the distance between the loaded and
 * the new first month, then rebuilds CumDays and MonthNames. FiscalMonths and DaysInMonth must
 * agree on the month order before the call, since the shift is measured from one and applied to
 * the other.
 */
#include "shell/calendar.h"

#include "platform/msgbox/msgbox.h"

namespace mv {

QString FiscalMonths = kDefaultCalendar;
QString MonthNames;
std::array<int, 13> DaysInMonth{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
std::array<int, 13> CumDays{};

namespace {
const QString kAbbreviations = QStringLiteral("JanFebMarAprMayJunJulAugSepOctNovDec");
const QString kSuffixes =
    QStringLiteral("uary  ruary ch    il          e     y     ust   temberober  ember ember ");

// 1-based position of what in text, 0 when absent (an empty what is found at 1).
int InStr(const QString& text, const QString& what) {
    return int(text.indexOf(what)) + 1;
}
} // namespace

void ResetCalendar() {
    FiscalMonths = kDefaultCalendar;
    DaysInMonth = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    CumDays = {};
    MonthNames.clear();
}

void BuildMonthNames(QString& names) {
    int i = (InStr(kAbbreviations, FiscalMonths.left(3)) + 2) / 3;
    if (i < 1 || i > 12) i = 1; // no known first month: January first
    // Suffixes are six characters wide, so a calendar from April (i = 4) moves the first 18 to the
    // end. Each name then fills 12 places: three letters, six of suffix, three blanks.
    const QString rotated = kSuffixes.mid(6 * i - 6) + kSuffixes.left(6 * i - 6);
    names = QString(144, QLatin1Char(' '));
    for (int k = 1; k <= 12; ++k) {
        const QString abbreviation = FiscalMonths.mid(3 * k - 3, 3).leftJustified(3, QLatin1Char(' '), true);
        names.replace(12 * k - 12, 3, abbreviation);
        names.replace(12 * k - 9, 6, rotated.mid(6 * k - 6, 6));
    }
}

void RotateMonths(std::array<int, 13>& table, int shift) {
    const std::array<int, 13> copy = table;
    for (int j = 1; j <= 12; ++j) {
        // Once an index passes 12, the shift stays lowered for the rest of the loop: with shift 9,
        // April (j = 4) gives 13, so the shift becomes -3, April lands at 1 and May at 2.
        if (j + shift > 12) shift -= 12;
        if (j + shift >= 1 && j + shift <= 12) table[j + shift] = copy[j];
    }
}

void BuildCumDays() {
    CumDays[0] = 0;
    for (int k = 1; k <= 12; ++k)
        CumDays[k] = CumDays[k - 1] + DaysInMonth[k];
}

int CalendarMonth(int fiscalMonth) {
    if (FiscalMonths.startsWith(QLatin1String("Jan"))) return fiscalMonth;
    // From April, Jan is found at 28, 28 / 3 = 9 and the offset is 3: fiscal month 1 is 4, and
    // month 10 gives 13, hence 1.
    const int offset = 12 - InStr(FiscalMonths, QStringLiteral("Jan")) / 3;
    int r = fiscalMonth + offset;
    if (r > 12) r -= 12;
    return r;
}

QString FiscalYearLabel(const QString& calendar) {
    if (calendar.startsWith(QLatin1String("Jan"))) return calendar.right(4);
    const QString yy = calendar.right(2);
    // The remainder wraps the century: a calendar from April ending in 1999 is labelled 99-00.
    const int next = (yy.toInt() + 1) % 100;
    return yy + QLatin1Char('-') + QStringLiteral("%1").arg(next, 2, 10, QLatin1Char('0'));
}

int MonthAccelPos(const QString& caption) {
    const QString first = caption.left(3);
    if (first == QLatin1String("May") || first == QLatin1String("Jul") || first == QLatin1String("Aug"))
        return 3;
    if (first == QLatin1String("Jun") || first == QLatin1String("Act")) return 2;
    return 1;
}

bool IsValidCalendar(const QString& calendar) {
    if (calendar.size() != 40) return false;
    const int start = int(kAbbreviations.indexOf(calendar.left(3)));
    if (start < 0 || start % 3 != 0) return false;
    const QString expected = kAbbreviations.mid(start) + kAbbreviations.left(start);
    if (calendar.left(36) != expected) return false;
    for (int i = 36; i < 40; ++i)
        if (!calendar.at(i).isDigit()) return false;
    return true;
}

bool ApplyEntityCalendar(const QString& calendar) {
    bool valid = IsValidCalendar(calendar);
    if (!valid) {
        // Rotating by a calendar that names no months would scramble every month table.
        vb::MsgBox(QStringLiteral("The entity's calendar \"") + calendar +
                       QStringLiteral("\" is not valid.") + QStringLiteral("\r\n\r\n") +
                       QStringLiteral("The months January to December are used."),
                   vb::vbExclamation);
    } else if (calendar != FiscalMonths) {
        // Must be measured before FiscalMonths is replaced. If only the year differs, the first
        // month is found at 1, 1 / 3 = 0 and the table stays as it is.
        const int shift = InStr(calendar, FiscalMonths.left(3)) / 3;
        RotateMonths(DaysInMonth, shift);
        BuildCumDays();
        FiscalMonths = calendar;
    }
    // Also needed when the text is rejected or unchanged, because ResetCalendar leaves CumDays
    // zero and MonthNames empty.
    BuildCumDays();
    BuildMonthNames(MonthNames);
    return valid;
}

} // namespace mv
