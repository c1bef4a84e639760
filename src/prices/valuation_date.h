#pragma once
// The valuation date: the date for which the price program's prices count. Its forms: the
// stored "mmddyy" text, the shown "Mmm dd yy" text of the date box, the yymmdd number of the
// price lines, the packed date and the SQL literal of the Entity row's Last_Eval_Date.
#include "data/core/row_image.h"

#include <QString>
#include <QtGlobal>

namespace mv {

class frmEditBox;

// "mmddyy" to yymmdd: 0 when the trimmed text is shorter than six characters or its month,
// day or year is not a whole number.
double MMDDYYToYYMMDD(const QString& text);
// yymmdd to "mmddyy".
QString YYMMDDToMMDDYY(double value);

// Asks for the date when none is set (EnterValuationDate is declared with the update).
// AskValuationDate: 1 when a date was confirmed (and stored in the Entity row), 0 when
// cancelled; the box is shown again while the confirmed text is blank.
int AskValuationDate(const QString& referenceDate, int monthIndex, QString& dateText, qint16& packed,
                     double& yymmdd, int& yearMonth, int& monthIndexOut);
// The one-field date box: 1 with the normalised "Mmm dd yy" text when OK was pressed on a
// valid date, 0 when cancelled (text unchanged). Row and column 0 mean 10 and 25.
int ShowDateBox(QString& dateText, const QString& caption, int& row, int& column);
// Captions, places and fills the edit box as the date box (row and column in text rows and
// columns).
void SetUpDateBox(frmEditBox& box, const QString& dateText, const QString& caption, int row, int column);
// The entity's Last_Eval_Date as stored now, for the write that records a date over it
// (no entity, 0 or less: an image of nothing).
RowImage ReadEntityValuationDate(long entityNo);
// Records a confirmed "Mmm dd yy" date for the current entity over `held` (its date as read
// when the date was asked) and gives its other forms.
void StoreValuationDate(const QString& dateText, const RowImage& held, qint16& packed, double& yymmdd,
                        int& yearMonth, int& monthIndex);
// Writes Last_Eval_Date of that entity's row over its value in `held`. Without an entity (0 or
// less) it says so and writes nothing; when another user recorded another date since it was
// read, one box gives both and nothing is written.
void UpdateEntityValuationDate(long entityNo, qint16 packed, const RowImage& held);
// 'yyyy-mm-dd' (apostrophes included); '1801-01-01' for no date.
QString SqlDateLiteral(qint16 packed);

// The box shown when no entity is known.
QString NoEntityForValuationDateText();

} // namespace mv
