/*
 * Sorts a sale into short, mid or long term by comparing day numbers, with the rule set picked by
 * the sale date. CapGainTerm fills the day numbers and texts on the way, and CapGainTermOf runs it
 * and keeps the term alone. A missing sale date ends the work at TermNone, ahead of the tax code
 * test.
 */
#include "engine/core/cap_gain.h"

#include "shell/numbers.h"

namespace mv {

namespace {

constexpr double kMoneyMax = 900000000000999.0;

long DayNo(int day, int month, int yy) {
    return DayNumber(day, month, yy);
}

} // namespace

void CapGainTerm(qint16 acquired, qint16 sold, short& term, long& acquiredDayNo, long& soldDayNo,
                 QString& acquiredText, QString& soldText, short taxCode) {
    term = TermNone;
    int aDay = 0, aMonth = 0, aYY = 0;
    if (acquired == 0) {
        acquiredDayNo = 0;
        acquiredText = QString(7, QLatin1Char(' '));
    } else {
        PackedDateText(acquired, aDay, aMonth, aYY, acquiredText);
        acquiredDayNo = DayNo(aDay, aMonth, aYY);
    }
    if (sold == 0) {
        soldDayNo = 0;
        soldText = QString(7, QLatin1Char(' '));
        return;
    }
    if (taxCode == kTaxCodeLongTermAsset) {
        term = TermLong;
        return;
    }
    int sDay = 0, sMonth = 0, sYY = 0;
    PackedDateText(sold, sDay, sMonth, sYY, soldText);
    soldDayNo = DayNo(sDay, sMonth, sYY);

    if (soldDayNo < DayNo(7, 5, 97)) {
        // Both bounds are exclusive: purchases from 23 June 1984 through 31 December 1987 need
        // more than 182 days, others more than 365, so day 183 is the first long one here.
        const bool shortRule = acquiredDayNo > DayNo(22, 6, 84) && acquiredDayNo < DayNo(1, 1, 88);
        const long holding = shortRule ? 182 : 365;
        term = soldDayNo - acquiredDayNo > holding ? TermLong : TermShort;
        return;
    }
    if (acquired == 0) {
        // Without a purchase date there is no one-year mark; the holding counts from the
        // start of the day numbering, as it does for earlier sales.
        term = TermLong;
        return;
    }
    const long oneYear = DayNo(aDay, aMonth, aYY + 1);
    if (soldDayNo < DayNo(1, 1, 98)) {
        // A purchase on 10 March 1996 gives marks at 10 March and 10 September 1997; a sale on
        // either mark still gets the shorter term.
        int month = aMonth + 6;
        int yy = aYY + 1;
        if (month > 12) {
            month -= 12;
            yy += 1;
        }
        const long eighteenMonths = DayNo(aDay, month, yy);
        term = soldDayNo <= oneYear ? TermShort : (soldDayNo <= eighteenMonths ? TermMid : TermLong);
        return;
    }
    term = soldDayNo > oneYear ? TermLong : TermShort;
}

short CapGainTermOf(qint16 acquired, qint16 sold, short taxCode) {
    short term = 0;
    long a = 0, s = 0;
    QString at, st;
    CapGainTerm(acquired, sold, term, a, s, at, st, taxCode);
    return term;
}

double GetBalMax() {
    return kMoneyMax;
}

double GetTrnAmtMax() {
    return kMoneyMax;
}

} // namespace mv
