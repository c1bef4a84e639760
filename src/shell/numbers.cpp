/*
 * Formats money, counts and decimals as fixed-width or grouped text, and converts dates to and
 * from a 16-bit packed form. Dates go in through PackDate, which TextToPackedDate and DateToPacked
 * both end in, and come out through TwoDigitYearOfCode, which undoes its year code. The day-number
 * functions use another century rule than the packed dates, so two-digit years must not be passed
 * between the two without thought. The beeps and the test-mode check read the shared SysSettings
 * array at each call.
 */
#include "shell/numbers.h"

#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "platform/vb/vb_text.h"
#include "shell/globals.h"

#include <QApplication>
#include <QHash>

#include <cmath>

namespace mv {

namespace {
// Three letters a month, so month m starts at position 3 * m - 2 counted from 1. TextToPackedDate
// and PackedDateText both rely on this spacing.
const QString kMonthLetters = QStringLiteral("JanFebMarAprMayJunJulAugSepOctNovDec");
// Nine blanks, as wide as "Mmm dd yy", so columns stay aligned where there is no date.
const QString kNoDate = QStringLiteral("         ");
} // namespace

QString FormatCents(double amount) {
    return vb::Format(amount / 100.0, QStringLiteral("##,###,###,###.00"));
}

QString RJustCentsPlain(double amount, int width) {
    const QString text = vb::Format(amount / 100.0, QStringLiteral("###############.00"));
    // The 3 extra places hold the point and two decimals. Taking the rightmost characters means
    // that a number too wide for the field loses its leading digits.
    return vb::Right(vb::Space(width) + text, width + 3);
}

QString RJustCents(double amount, int width) {
    const QString text = FormatCents(amount);
    // Grouping is given up before digits are. With width 8, 123456789 cents is "1,234,567.89", 12
    // characters for 11 places, so "1234567.89" is used and padded by one blank.
    if (text.size() > width + 3) return RJustCentsPlain(amount, width);
    return vb::Right(vb::Space(width) + text, width + 3);
}

QString RJustInt(int value, int width) {
    return vb::Right(vb::Space(width) + vb::Str(value), width);
}

QString RJustLong(long value, long width) {
    return vb::Right(vb::Space(static_cast<int>(width)) + vb::Str(static_cast<long long>(value)),
                     static_cast<int>(width));
}

void FormatDecimal(double value, QString& text) {
    text = vb::Format(value, QStringLiteral("#,###.#########"));
    // The pattern leaves a bare point after whole numbers: 1500 comes as "1,500." and 0 as ".".
    // The point must go first, so that the zero is then seen as empty and becomes "0".
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    if (text.isEmpty()) text = QStringLiteral("0");
}

QString FormatDecimal(double value) {
    QString text;
    FormatDecimal(value, text);
    return text;
}

bool IsZeroAmount(double amount) {
    return std::fabs(amount) < 0.5;
}

bool IsZeroShares(double shares) {
    return std::fabs(shares) < kShareTolerance;
}

double RoundToWhole(double value) {
    // 2.5 gives 25 + 5 = 30 and so 3; -2.5 gives -3. 2.49 is first cut to 24, then 29 / 10 is cut
    // to 2, so digits after the first decimal have no say.
    return vb::Fix((vb::Fix(value * 10) + 5 * vb::Sgn(value)) / 10);
}

int CompareLongs(long a, long b) {
    return a > b ? -1 : 1;
}

QString StripQtySuffix(const QString& text) {
    if (vb::Right(text, 4).toUpper() == QLatin1String(" QTY")) return text.left(text.size() - 4);
    return text;
}

int ValidMonth(int& month) {
    // The caller's variable is corrected too, not just the result.
    if (month < 1 || month > 12) month = 1;
    return month;
}

QString ActNoInParens(long number) {
    return QLatin1Char('(') + QString::number(number) + QLatin1Char(')');
}

void BeepOnce() {
    if (SysSettings[19] > 0) QApplication::beep();
}

void BeepTwice() {
    if (SysSettings[19] > 0) {
        QApplication::beep();
        QApplication::beep();
    }
}

bool IsTestMode() {
    return SysSettings[16] > 8;
}

qint16 PackDate(int day, int month, int yy, bool* overflow) {
    int code = 0;
    if (yy >= 80) {
        code = yy - 80;
    } else {
        code = yy + 20;
        // Years 45 to 79 would need codes above 63, which do not fit seven signed bits, so they
        // become -1 to -35.
        if (code > 63) code = 44 - yy;
    }
    // Each product is a 16-bit value; the year code's product carries the sign.
    const long long codePart = static_cast<long long>(code) * 512;
    const long long monthPart = static_cast<long long>(month) * 32;
    const bool out = codePart < -32768 || codePart > 32767 || monthPart < -32768 || monthPart > 32767 ||
                     day < -32768 || day > 32767;
    if (overflow) *overflow = out;
    if (out) return 0;
    // The products of 512 and 32 leave the lower fields' bits clear, so the parts join by OR. 15
    // March 2024 has code 44: 22528 + 96 + 15 = 22639.
    const qint16 packed = static_cast<qint16>(static_cast<qint16>(monthPart) | static_cast<qint16>(codePart) |
                                              static_cast<qint16>(day));
    return packed;
}

void TextToPackedDate(const QString& text, int& day, int& month, int& yy, qint16& packed) {
    if (text.isEmpty() || text == kNoDate) {
        // These fields pack to exactly 0, the value the reading functions take as no date.
        day = 0;
        month = 0;
        yy = 80;
    } else {
        yy = vb::CInt(vb::Val(vb::Right(text, 2)));
        // "Mar" is found at 7, and 7 / 3 + 1 = 3. A position of 0 would give month 1.
        month = vb::InStr(kMonthLetters, vb::Left(text, 3)) / 3 + 1;
        day = vb::CInt(vb::Val(vb::Mid(text, 5, 2)));
    }
    packed = PackDate(day, month, yy);
}

qint16 DateToPacked(const QDate& date) {
    if (!date.isValid()) return 0;
    // Rows of a statement share few dates: each is formed once (the text round trip is slow).
    static QHash<qint64, qint16> known;
    const qint64 day = date.toJulianDay();
    if (auto it = known.constFind(day); it != known.constEnd()) return *it;
    int d = 0, month = 0, yy = 0;
    qint16 packed = 0;
    TextToPackedDate(vb::FormatDate(date, QStringLiteral("mmm dd yyyy")).value_or(QString()), d, month, yy,
                     packed);
    // Emptying the whole table keeps it small; entries are only a shortcut and are formed again
    // when needed.
    if (known.size() >= 4096) known.clear();
    known.insert(day, packed);
    return packed;
}

bool PackedDateHolds(const QDate& date) {
    // Outside these years the century is lost on the way: 1975 is packed as year 75 and reads back
    // as 2075.
    return date.isValid() && date.year() >= 1980 && date.year() <= 2079 && date.year() != 2044;
}

int ExpandYear(int yy) {
    // The century turns at 40 here but at 80 in PackedDateYear: 45 becomes 1945 here and 2045
    // there.
    if (yy < 40) return yy + 2000;
    if (yy < 100) return yy + 1900;
    return yy;
}

namespace {
int TwoDigitYearOfCode(int code) {
    // Undoes PackDate: code 44 gives 124 and so 24; code -6 gives 64 + 6 + 80 = 150 and so 50.
    const int v = code < 0 ? 64 - code : code;
    int yy = v + 80;
    if (yy >= 100) yy -= 100;
    return yy;
}
} // namespace

void PackedDateText(qint16 packed, int& day, int& month, int& yy, QString& text) {
    if (packed == 0) {
        text = kNoDate;
        return;
    }
    const int code = packed >> 9; // arithmetic shift: the signed 7-bit year code
    month = (packed >> 5) & 15;
    day = packed & 31;
    yy = code;
    if (day == 0 || month == 0) {
        text = kNoDate;
        return;
    }
    yy = TwoDigitYearOfCode(code);
    text = vb::Mid(kMonthLetters, 3 * month - 2, 3) +
           vb::Right(QStringLiteral("   ") + QString::number(day), 3) + QLatin1Char(' ') +
           QStringLiteral("%1").arg(yy, 2, 10, QLatin1Char('0'));
}

QString PackedDateToText(qint16 packed) {
    int day = 0, month = 0, yy = 0;
    QString text;
    PackedDateText(packed, day, month, yy, text);
    return text;
}

int PackedDateYear(qint16 packed) {
    const int yy = TwoDigitYearOfCode(packed >> 9);
    return yy >= 80 ? 1900 + yy : 2000 + yy;
}

QDate PackedDateToDate(qint16 packed) {
    if (packed == 0) return QDate();
    const int month = (packed >> 5) & 15;
    const int day = packed & 31;
    if (day == 0 || month == 0) return QDate();
    return QDate(PackedDateYear(packed), month, day); // invalid for Feb 30, month 13 ...
}

QString PackedDateTextSafe(qint16 packed, const QString& pattern) {
    // The date is formed from the packed fields themselves, not re-read from the two-digit
    // text, so the century of 2030 to 2079 is kept; fields that form no date are no date.
    const QDate date = PackedDateToDate(packed);
    if (!date.isValid()) return kNoDate;
    for (;;) {
        const std::optional<QString> text = vb::FormatDate(date, pattern);
        if (text) return *text;
        const QString prompt = QStringLiteral("Error Converting Date:") + vb::CrLf() + vb::Str(packed) +
                               vb::CrLf() + QStringLiteral("using format ") + pattern + vb::CrLf() +
                               QStringLiteral("Error:") + vb::Str(vb::errInvalidCall) + vb::CrLf() +
                               vb::ErrorDescription(vb::errInvalidCall);
        const int answer = vb::MsgBox(prompt, vb::vbAbortRetryIgnore | vb::vbDefaultButton3);
        if (answer != vb::vbRetry) return QString();
    }
}

void PackedDateDayNo(int day, int month, int& yearOffset, long& dayNumber) {
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // Offsets count years from 1980. Years 0 to 39 arrive as -80 to -41 and move to 20 to 59, that
    // is 2000 to 2039; the caller's offset is changed as well.
    if (yearOffset < -40) yearOffset += 100;
    const int y = yearOffset;
    long n = 365L * y + day + (y - 1) / 4;
    // Counts the leap day of 1980 itself, which (y - 1) / 4 leaves out. For 1 March 1984, y is 4:
    // 1460 + 1 + 0, plus 1 here, plus 59 and 1 below, gives 1522.
    if (y > 0) n += 1;
    if (month >= 1 && month <= 12) n += before[month - 1];
    if (month > 2 && y % 4 == 0) n += 1;
    dayNumber = n;
}

long DayNumber(int day, int month, int yy) {
    int y = yy - 80;
    long n = 0;
    PackedDateDayNo(day, month, y, n);
    return n;
}

void CalcBoxRows(long items, int minRows, int frameRows, int& top, int& bottom, int& height) {
    // A top or bottom of 0 asks for a computed one. Both are written back, so reset them to 0
    // before reusing the variables for another box.
    if (top == 0) top = static_cast<int>((25 - items) / 2);
    if (top < 2) top = 2;
    if (bottom == 0) bottom = static_cast<int>(top + items + frameRows + 1);
    if (bottom < top + minRows + frameRows + 1) bottom = top + minRows + frameRows + 1;
    // Comes after the minimum and overrides it: a box with fewer items than minRows shrinks to its
    // items.
    if (top + items + frameRows + 1 < bottom) bottom = static_cast<int>(top + items + frameRows + 1);
    if (bottom > 24) {
        bottom = 24;
        // Row 24 is the last one allowed. With top 22, minRows 3 and frameRows 2, top moves up to
        // 18, which leaves just the minimum box of 7 rows.
        if (top + minRows + frameRows + 1 > 24) top = 23 - frameRows - minRows;
    }
    height = bottom - top + 1;
}

} // namespace mv
