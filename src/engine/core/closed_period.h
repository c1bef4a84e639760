#pragma once
// The entity's closed period: months of the current year that lie in it.
#include <QString>
#include <QStringList>

#include <array>

namespace mv {

// What the opener of the Set Closed Period window supplies and reads back.
struct ClosedPeriodChoice {
    QStringList years;                  // the year list
    QString yearText;                   // the year shown (and restored on Esc)
    std::array<QString, 13> monthTexts; // 1 to 12: the plain month captions
    bool closeThrough = false;          // "&Close Periods Through:" chosen
    int month = 0;                      // the chosen month, 0 for none
    bool canChange = true;              // the user holds the Change right of closed periods
};

// True when the closed-through month (settings slot 112) is above 0 and either the current
// year is the closed-through year (slot 116) and the month is at most that month, or the
// current year lies before the closed-through year.
bool IsMonthClosed(int month);

} // namespace mv
