#pragma once
// How-often codes of a periodic schedule: their periods per year, the due-date rules, the
// count limits, and the numeric key filter of count and number boxes.
#include <QString>

class QLineEdit;

namespace mv {

// Three digits per code in code order.
inline const char* const kHowOftenPeriods = "012365052024024012012001";
int LastDayofMonth(int month, int year);
// True when the date obeys the day rule of the code; otherwise a warning and false.
bool ValidDueDate(const QString& dateText, int code);
// Codes without a count get 1. False (after a warning) for a count outside its range.
bool ValidHowOftenCount(int code, int& count);
// The key filter of a numeric box: keyAscii 0 when the key is used up (a beep when refused).
void NumericTxtKeyPress(int& keyAscii, QLineEdit* box, int maxLen);
void DigitKeyOnly(int& keyAscii);

} // namespace mv
