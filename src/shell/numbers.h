#pragma once
// Money in whole cents, number texts for messages, grids and reports, two rounding rules,
// the switch predicates, and the 16-bit packed date of the older record shapes:
// day in bits 0-4, month in bits 5-8, a signed 7-bit year code in bits 9-15.
#include <QDate>
#include <QString>
#include <QtGlobal>

namespace mv {

// Money and numbers (display texts: "," groups thousands and "." marks decimals).
QString FormatCents(double amount);                // amount / 100 as "##,###,###,###.00"
QString RJustCents(double amount, int width);      // right-justified in width + 3
QString RJustCentsPlain(double amount, int width); // ungrouped; keeps the rightmost width + 3
QString RJustInt(int value, int width);            // sign-column text, rightmost width chars
QString RJustLong(long value, long width);
void FormatDecimal(double value, QString& text); // "#,###.#########", no trailing ".", "0"
QString FormatDecimal(double value);
bool IsZeroAmount(double amount);            // |amount| < 0.5
// Shares that differ by less than a broker's rounding (half a thousandth of a share) are the same.
inline constexpr double kShareTolerance = 0.0005;
bool IsZeroShares(double shares); // |shares| < kShareTolerance
double RoundToWhole(double value);           // halves away from zero, first decimal only
int CompareLongs(long a, long b);            // -1 when a > b, else 1 (never 0)
QString StripQtySuffix(const QString& text); // drops a final " QTY" in any case
int ValidMonth(int& month);                  // 1 to 12 stays, anything else becomes 1
QString ActNoInParens(long number);          // "(" digits ")"

// Switch predicates (SysSettings slots 19 and 16).
void BeepOnce();
void BeepTwice();
bool IsTestMode();

// Packed dates.
// Packs a two-digit year yy: 80-99 are 1980-1999, 0-43 are 2000-2043, 45-79 are 2045-2079
// (negative results); 44 packs as 1980. Fields are neither checked nor masked. A yy of 144
// or more does not fit 16 bits: *overflow is set and 0 returned.
qint16 PackDate(int day, int month, int yy, bool* overflow = nullptr);
// "Mmm dd yy" or "Mmm dd yyyy" to fields and packed date; empty or nine blanks give 0.
void TextToPackedDate(const QString& text, int& day, int& month, int& yy, qint16& packed);
qint16 DateToPacked(const QDate& date);
// Whether a packed date holds the date as it is: 1980 to 2079, none in 2044 (it packs as 1980).
bool PackedDateHolds(const QDate& date);
int ExpandYear(int yy);
// The nine-character text "Mmm dd yy" and the fields of a packed date
// (0 leaves the fields as they were; a zero day or month gives blanks and the raw year code).
void PackedDateText(qint16 packed, int& day, int& month, int& yy, QString& text);
QString PackedDateToText(qint16 packed);
// The four-digit year of a packed date's year code: 1980 to 2043 and 2045 to 2079.
int PackedDateYear(qint16 packed);
// The calendar date of a packed date; invalid for 0 and for fields that form no date.
QDate PackedDateToDate(qint16 packed);
// A packed date in a date pattern ("yyyy-mm-dd" for SQL, "mm/dd/yyyy", "mmddyy",
// "short date"). The year keeps its century by the packed-date rule, so 2035 stays 2035.
// No date (0, or fields that form no date) gives nine blanks, which callers trim to "".
// A pattern that cannot be applied asks Abort, Retry or Ignore; Abort and Ignore give "".
QString PackedDateTextSafe(qint16 packed, const QString& pattern);
// Day numbers: 1 January 1980 is day 1.
void PackedDateDayNo(int day, int month, int& yearOffset, long& dayNumber);
long DayNumber(int day, int month, int yy);

// Text-row geometry of the selection-list and option dialogs.
void CalcBoxRows(long items, int minRows, int frameRows, int& top, int& bottom, int& height);

} // namespace mv
