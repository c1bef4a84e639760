/*
 * Stores and reads the memo rows that hold the investment side of a transaction: type, date,
 * quantity, tax basis, symbol and pointer. Callers give and get the tax basis in cents while the
 * table holds dollars, so reads and writes convert it on the way. A write by number looks for the
 * row first and then updates or adds it; MEMSQLAddNew instead starts from the year's highest
 * number plus one. Single-row reads go through the recordset of one shared TableModule. Two
 * helpers at the end turn a tax basis into memo text and back.
 */
#include "data/transactions/memos_table.h"

#include "data/core/field_readers.h"
#include "data/core/table_module.h"
#include "data/transactions/table_helpers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/strings.h"

namespace mv {

namespace {
const QString kTable = QStringLiteral("Memos");
// Index 0 is unused, so Entity_No is 1 and Memos_Memos is 13. The reads and writes below pick
// columns by these positions, so an entry cannot move without changing them too.
const char* const kColumns[] = {nullptr,        "Entity_No", "Memo_No",   "Yr",         "Memos",
                                "Inv_Date",     "Qty",       "Memo_Type", "Inv_Trans",  "Tax_Basis",
                                "Amt_Currency", "Symbol",    "Memo_Ptr",  "Memos_Memos"};

// Handed to AskContinueMessages whenever a read meets an odd memo type. It outlives the single
// read, so its state carries over to later ones until ResetMemoTypeNotes clears it.
bool g_stopInvalidType = false;

// Built on the first call and then shared by the functions here, together with its open state and
// recordset.
TableModule& Module() {
    static TableModule module(kTable, MEMFieldName);
    return module;
}

QString ForMemo(qint32 memoNo) {
    return QStringLiteral("for investment transaction memo:") + vb::Str(memoNo);
}

// A date of 0 means no date and is stored as 1801-01-01. Insert and update both go through here,
// so they store the same text for it.
QString MemoDateText(double invDate) {
    return invDate == 0 ? QStringLiteral("1801-01-01") : SQLDateText(invDate);
}

// The columns an insert and an update name, in their order.
const int kWriteColumns[] = {1, 2, 3, 4, 5, 9, 10, 7, 12, 11, 6};
} // namespace

QString MEMFieldName(int index) {
    return ColumnName(kColumns, index, QStringLiteral(" for MEMFieldName$()"));
}

// Memo numbers are counted within an entity's year, so the year is needed to tell two memos with
// the same number apart.
QString MEMKeyWhere(qint32 entityNo, qint32 year, qint32 memoNo) {
    return KeyWhere({{MEMFieldName(1), entityNo}, {MEMFieldName(3), year}, {MEMFieldName(2), memoNo}});
}

void MEMOpenRead() {
    Module().OpenRead();
}
void MEMCloseRead() {
    Module().CloseRead();
}
void MEMOpenWrite() {
    Module().OpenWrite();
}
void MEMCloseWrite() {
    Module().CloseWrite();
}

bool MEMSQLExist(qint32 year, qint32 memoNo) {
    return Module().Exists(SelectText(MEMFieldName(2), kTable, MEMKeyWhere(CurEntityNo, year, memoNo)),
                           QStringLiteral("SQL Record Exist Error"),
                           QStringLiteral("for memo:") + vb::Str(memoNo));
}

qint32 MAXMEMNo(qint32 year) {
    return Module().Aggregate(
        SelectText(QStringLiteral("MAX(") + MEMFieldName(2) + QStringLiteral(") "), kTable,
                   KeyWhere({{MEMFieldName(1), CurEntityNo}, {MEMFieldName(3), year}})),
        QStringLiteral("SQL MAXMEMNo Error"),
        ForEntityRows(QStringLiteral("MEM"), QStringLiteral("for Year:") + vb::Str(year)));
}

void MEMInvTransSQLRead(qint32 memoNo, double& invDate, qint32& memoPtr, qint16& memoType, QString& memo,
                        double& taxBasis, QString& symbol, double& qty, RecordsetVar* rs, qint16 useRow) {
    MEMInvTransSQLReadwithYear(CurYear, memoNo, invDate, memoPtr, memoType, memo, taxBasis, symbol, qty, rs,
                               useRow);
}

// The results come back through the reference arguments. A read that is aborted leaves some of
// them untouched, so the caller should set them beforehand. An invalid year is reported, but the
// query still runs with it. The last two arguments are not used.
void MEMInvTransSQLReadwithYear(qint32 year, qint32 memoNo, double& invDate, qint32& memoPtr,
                                qint16& memoType, QString& memo, double& taxBasis, QString& symbol,
                                double& qty, RecordsetVar*, qint16) {
    if (year <= 0)
        vb::MsgBox(QStringLiteral("Invalid ITrnYear=") + vb::Str(year) +
                       QStringLiteral(" in MEMInvTransSQLReadwithYear for Memo#") + vb::Str(memoNo),
                   vb::vbOKOnly);
    TableModule& m = Module();
    m.OpenRead();
    m.Query(SelectText(QStringLiteral("*"), kTable, MEMKeyWhere(CurEntityNo, year, memoNo)));
    // A reference to the module's own recordset, not a copy: the steps below must run before
    // CloseRead.
    RecordsetVar& r = m.Rs();
    // Each step once; Retry repeats only the failed one, Abort leaves the rest as it was.
    const std::function<void()> steps[] = {
        [&] { memo = SQLGetText(MEMFieldName(4), r); },
        [&] { memoType = IntOrOverflow(SQLGetLong(MEMFieldName(7), r)); },
        [&] { invDate = SQLGetDate(MEMFieldName(5), r); },
        [&] {
            // Tests the type read two steps earlier, so it must stay behind that step. 7 is a
            // purchase and 14 a sale; another type, say 3, is reported but still handed to the
            // caller.
            if (memoType != 7 && memoType != 14)
                AskContinueMessages(QStringLiteral("Invalid Memtype:") + vb::Str(memoType) +
                                        QStringLiteral(" Memo No:") + vb::Str(memoNo),
                                    g_stopInvalidType);
        },
        [&] { taxBasis = CentsFromDollars(SQLGetDouble(MEMFieldName(9), r)); },
        [&] { qty = trn::NumberFromText(SQLGetText(MEMFieldName(6), r)); },
        [&] { memoPtr = SQLGetLong(MEMFieldName(12), r); },
        [&] { symbol = SQLGetText(MEMFieldName(11), r); },
    };
    // An abort ends the loop but not the method, so the module is still closed. Aborting at the
    // date, for example, leaves tax basis, quantity, pointer and symbol as the caller passed them.
    for (const auto& step : steps)
        if (TrapStep(step, QStringLiteral("SQL Read Error"), ForMemo(memoNo)) == StepOutcome::Aborted) break;
    m.CloseRead();
}

bool MEMInvTransSQLWrite(qint32 memoNo, double invDate, qint32 memoPtr, qint16 memoType, const QString& memo,
                         double taxBasis, const QString& symbol, double qty) {
    return MEMInvTransSQLWritewithYear(CurYear, memoNo, invDate, memoPtr, memoType, memo, taxBasis, symbol,
                                       qty);
}

bool MEMInvTransSQLWritewithYear(qint32 year, qint32 memoNo, double invDate, qint32 memoPtr, qint16 memoType,
                                 const QString& memo, double taxBasis, const QString& symbol, double qty) {
    // The check uses the same entity, year and number as the write, so the row found is the row
    // updated.
    if (MEMSQLExist(year, memoNo))
        return MEMSQLUpdate(year, memoNo, invDate, memoPtr, memoType, memo, taxBasis, symbol, qty);
    return MEMSQLAdd(year, memoNo, invDate, memoPtr, memoType, memo, taxBasis, symbol, qty);
}

namespace {
QString MemoInsertText(qint32 year, qint32 memoNo, double invDate, qint32 memoPtr, qint16 memoType,
                       const QString& memo, double taxBasis, const QString& symbol, double qty) {
    QStringList columns;
    for (int i : kWriteColumns)
        columns << MEMFieldName(i);
    // These values match kWriteColumns position by position: entity, number, year, memo, date,
    // basis, currency, type, pointer, symbol, quantity. A change to one list needs the same change
    // in the other. A basis of 123450 cents goes in as 1234.5 dollars.
    const QStringList values{SQLQuoteInt(static_cast<qint16>(CurEntityNo)),
                             SQLQuoteLong(memoNo),
                             SQLQuoteInt(static_cast<qint16>(year)),
                             SQLQuote(memo.trimmed()),
                             SQLQuote(MemoDateText(invDate)),
                             SQLQuoteDouble(DollarsFromCents(taxBasis)),
                             SQLQuote(QStringLiteral("$")),
                             SQLQuoteInt(memoType),
                             SQLQuoteLong(memoPtr),
                             SQLQuote(symbol),
                             SQLQuoteDouble(qty)};
    return InsertText(kTable, columns, values);
}
} // namespace

// Takes the number as given and does not look for an existing row; MEMInvTransSQLWritewithYear
// does that before calling.
bool MEMSQLAdd(qint32 year, qint32 memoNo, double invDate, qint32 memoPtr, qint16 memoType,
               const QString& memo, double taxBasis, const QString& symbol, double qty) {
    TableModule& m = Module();
    return m.WriteStep(
        [&] {
            return m.Query(
                MemoInsertText(year, memoNo, invDate, memoPtr, memoType, memo, taxBasis, symbol, qty));
        },
        QStringLiteral("SQL Add Error"), ForMemo(memoNo));
}

bool MEMSQLUpdate(qint32 year, qint32 memoNo, double invDate, qint32 memoPtr, qint16 memoType,
                  const QString& memo, double taxBasis, const QString& symbol, double qty) {
    TableModule& m = Module();
    return m.WriteStep(
        [&] {
            // The key columns are set to the same values the WHERE clause asks for, so the row
            // keeps its key. Inv_Trans and Memos_Memos are not named and keep what they hold.
            const QStringList items =
                NumberSetItems(
                    {{MEMFieldName(1), CurEntityNo}, {MEMFieldName(2), memoNo}, {MEMFieldName(3), year}}) +
                QStringList{SQLSetText(MEMFieldName(4), memo),
                            SQLSetText(MEMFieldName(5), MemoDateText(invDate)),
                            SQLSetText(MEMFieldName(9), vb::NumberText(DollarsFromCents(taxBasis))),
                            SQLSetText(MEMFieldName(10), QStringLiteral("$")),
                            SQLSetText(MEMFieldName(7), QString::number(memoType)),
                            SQLSetText(MEMFieldName(12), QString::number(memoPtr)),
                            SQLSetText(MEMFieldName(11), symbol),
                            SQLSetText(MEMFieldName(6), vb::NumberText(qty))};
            // By key alone: the lot memo of the posting unit's own transaction, numbered by it.
            return m.Query(UpdateText(kTable, items, MEMKeyWhere(CurEntityNo, year, memoNo)));
        },
        QStringLiteral("SQL Update Error"), ForMemo(memoNo));
}

// With a highest number of 41 the first try is 42. The lambda builds the text anew from the number
// it is given, so the stored Memo_No follows the number being tried.
qint32 MEMSQLAddNew(qint32 year, double invDate, qint32 memoPtr, qint16 memoType, const QString& memo,
                    double taxBasis, const QString& symbol, double qty) {
    return trn::InsertWithNextNumber(
        MAXMEMNo(year) + 1,
        [&](qint32 memoNo) {
            return MemoInsertText(year, memoNo, invDate, memoPtr, memoType, memo, taxBasis, symbol, qty);
        },
        [](const QString& sql) { return Module().Write(sql); });
}

// The prefix is nine characters long and must match in case; text without it is parsed whole. "Tax
// Basis 250.00" leaves " 250.00", which gives 25000 cents. Text that is no number gives 0, which
// the caller cannot tell from a real basis of 0.
double TaxBasisFromMemo(const QString& text) {
    const QString rest = text.left(9) == QLatin1String("Tax Basis") ? text.mid(9) : text;
    double value = 0;
    if (!trn::ParseNumberText(rest, value)) return 0;
    return value * 100;
}

// A purchase keeps its own text. A sale's text is replaced by its basis, so 123450 cents becomes
// "Tax Basis 1,234.50", a form that TaxBasisFromMemo looks for. Other types get an empty string.
QString TaxBasisMemoText(qint16 memoType, const QString& text, double taxBasis) {
    if (memoType == 7) return text;
    if (memoType == 14)
        return QStringLiteral("Tax Basis ") + vb::Format(taxBasis / 100, QStringLiteral("#,##0.00"));
    return QString();
}

void ResetMemoTypeNotes() {
    g_stopInvalidType = false;
}

} // namespace mv
