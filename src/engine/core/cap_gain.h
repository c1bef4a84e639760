#pragma once
// The term of a sale's gain or loss under the holding-period rules of the sale's date, and
// the largest account balance and transaction amount the system accepts.
#include <QString>
#include <QtGlobal>

namespace mv {

enum CapGainTermCode : short { TermNone = 0, TermShort = 1, TermLong = 2, TermMid = 3 };
constexpr short kTaxCodeLongTermAsset = 128;

// Dates are packed dates (0: no date). The day numbers and the "Mmm dd yy" texts of both
// dates come back as well (seven blanks for a missing date).
void CapGainTerm(qint16 acquired, qint16 sold, short& term, long& acquiredDayNo, long& soldDayNo,
                 QString& acquiredText, QString& soldText, short taxCode);
// The term alone.
short CapGainTermOf(qint16 acquired, qint16 sold, short taxCode = 0);

// In cents: 900000000000999 both.
double GetBalMax();
double GetTrnAmtMax();

} // namespace mv
