#pragma once
// QIF files: one field per line (tag character, value), "^" ends a record, "!" lines open
// sections. Records of the accepted sections become review rows through the QIF row writer.
#include <QString>

namespace mv {

// The field at start (1-based): tag upper-cased, value up to the next line feed.
void NextQIFField(const QString& text, int start, QString& tag, QString& value, int& next);
// One line; sectionTaken and sectionType carry over between the lines of one file (true and
// "" at its start).
void ParseQIFLine(const QString& line, bool& skipped, bool& sectionTaken, QString& sectionType);
// Every apostrophe becomes "/" (1/2'05 reads 1/2/05).
QString FixQIFYearMark(const QString& text);
// Empties the pending record (a new file).
void ResetQIFRecord();
// Forgets the "don't show again" answers (a new run; tests).
void ResetQIFMessageSwitches();

} // namespace mv
