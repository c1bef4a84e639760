#pragma once
// The column captions of a journal's register: one 79-character text read by character
// position, built once by the main window for its journal, its short deposit caption, and the
// two amount captions of the automatic entries.
#include <QString>

namespace mv {

// Empty until built.
extern QString RegisterCaptions;

void BuildRegisterCaptions(qint32 code, QString& text);
void SetEntryCaptions(QString& text);
QString DepColShortCaption();
void AmountColCaptions(QString& first, QString& second);

} // namespace mv
