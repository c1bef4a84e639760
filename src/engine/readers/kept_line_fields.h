#pragma once
// The fields of a kept line the kept file's reads and writes share: a cell's text, the typed
// cells, the place marks and the statement's own field.
#include "engine/rows/trn_grid.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <utility>

namespace mv {

// The text of one cell as the unposted file writes it, and back.
QString EscapeUnpostedText(const QString& text);
QString UnescapeUnpostedText(const QString& text);

// The line of one review row (without the line end); a double quote inside a text is
// doubled, line breaks and backslashes escaped. The row becomes the grid's current row.
QString RowToUnpostedLine(int row);
// The review cells a user types (ID, date, payee, account, status, memo, tax basis, gain
// accounts ...) of a row as one field: "col=text" pairs joined by "&", texts percent-encoded.
// The program's own unposted file carries it after the 16 fields, so a reloaded row keeps
// what was typed; the audit puts the cells back (RestoreTypedCells).
QString TypedCellsField(int row);
QVariantMap ParseTypedCellsField(const QString& field);
// The row data of a kept line: its typed cells, and the split mark its 19th field carries.
QVariantMap KeptRowData(const QString& typedField, const QString& marksField);
// What is wrong with the place marks of a kept line's 19th field ("" when nothing): a mark out
// of range is not believed (the row is loaded without it).
QString KeptPlaceMarksProblem(const QString& marksField);

// The review cells whose texts a user types (not the amounts and dates a split or the audit
// gives): those a kept line tells as typed, and those a notice of text not used looks at.
inline constexpr int kWordCols[] = {ColID,     ColPayee, ColStatus,         ColAccount,
                                    ColSymbol, ColMemo,  ColCapGainAccount, ColUnrealAccount};

// key=text pairs, percent-encoded, joined by '&'; and read back (a damaged pair is left out).
QString PercentPairs(const QList<std::pair<QString, QString>>& pairs);
QHash<QString, QString> ParsePercentPairs(const QString& field);
// The columns of a kept line's typed mark, and the mark of columns.
QSet<int> TypedColumnsOf(const QString& text);
QString TypedColumnsText(const QSet<int>& cols);

struct PlaceMarks {
    int nth = 0;
    int of = 0;
};
PlaceMarks PlaceMarksOf(const QHash<QString, QString>& marks, QString* problem = nullptr);

// What the transaction summary needs of the statement the rows came from (its balance and the
// balance's date), as one field of the same form; the program's own file carries it after the
// typed cells, so the rows of a kept file are checked against their statement's balance. It
// carries the date the row's own statement gave of itself too.
QString StatementField(int row);
// Gives the row the date its line carries, and takes the statement's balance from the field when
// no balance was read yet.
void TakeStatementField(int row, const QString& field);

} // namespace mv
