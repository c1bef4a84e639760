/*
 * Reads, writes and counts lines of the Distributions table for the current entity. A line is
 * identified by entity, year, transaction and line number; Dis_No is stored but is not part of
 * that key. Writes go through DISSQLWritewithYear, which tries a prepared insert first and
 * otherwise looks for the line and then updates or adds it. Memo lines use the same rows and
 * functions. Amounts are cents in the program and dollars in the table. The last functions write
 * and parse the share counts kept in split memos.
 */
#include "data/transactions/distributions_table.h"

#include "data/core/field_readers.h"
#include "data/core/file_error_report.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "data/core/table_module.h"
#include "data/transactions/table_helpers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/strings.h"

#include <QRegularExpression>

#include <cmath>

namespace mv {

namespace {
const QString kTable = QStringLiteral("Distributions");
// Index 0 is empty so that the numbers given to DISFieldName start at 1.
const char* const kColumns[] = {nullptr,      "Entity_No", "Dis_No", "Yr",           "Trans_No", "Line_No",
                                "Account_No", "Memos",     "Amount", "Amt_Currency", "Dis_Ptr"};
constexpr int kLastColumn = 10;
constexpr int kMaxLines = 100;

// Handed by reference to AskContinueMessages for each missing row, so its value lasts across reads
// until ResetDISNotFoundNote clears it.
bool g_stopNotFound = false;

TableModule& Module() {
    // The lambda is needed because DISFieldName has a second, defaulted parameter, and a function
    // pointer does not carry defaults.
    static TableModule module(kTable, [](int index) { return DISFieldName(index); });
    return module;
}

QString ForDistribution(qint32 disNo) {
    return QStringLiteral("for distribution:") + vb::Str(disNo);
}

void Warn(const QString& text) {
    vb::MsgBox(text, vb::vbOKOnly);
}

// Warns but stops nothing; the query runs with the zero in its key.
void CheckReadKey(qint32 transNo, qint16 lineNo) {
    if (transNo == 0) Warn(QStringLiteral("Error: DISSQLRead with LDisTransNo = 0"));
    if (lineNo == 0) Warn(QStringLiteral("Error: DISSQLRead with IDisLineNo = 0"));
}
} // namespace

QString DISFieldName(int index, bool) {
    return ColumnName(kColumns, index, QStringLiteral(" for DISFieldName$()"));
}

QString DISKeyWhere(qint32 entityNo, qint32 year, qint32 transNo, qint32 lineNo) {
    return KeyWhere({{DISFieldName(1), entityNo},
                     {DISFieldName(3), year},
                     {DISFieldName(4), transNo},
                     {DISFieldName(5), lineNo}});
}

void DISOpenRead() {
    Module().OpenRead();
}
void DISCloseRead() {
    Module().CloseRead();
}
void DISOpenWrite() {
    Module().OpenWrite();
}
void DISCloseWrite() {
    Module().CloseWrite();
}

void ResetDISNotFoundNote() {
    g_stopNotFound = false;
}

void DISSQLRead(qint32 disNo, qint32& accountNo, QString& memo, double& amount, qint32& disPtr,
                qint32 transNo, qint16 lineNo) {
    DISSQLReadwithYear(CurYear, disNo, accountNo, memo, amount, disPtr, transNo, lineNo);
}

// The distribution number is unnamed because it takes no part in the search; the key alone finds
// the row. Nothing is returned, so a missing row shows only in the message, and the outputs have
// by then been set from the empty recordset.
void DISSQLReadwithYear(qint32 year, qint32, qint32& accountNo, QString& memo, double& amount, qint32& disPtr,
                        qint32 transNo, qint16 lineNo) {
    CheckReadKey(transNo, lineNo);
    if (lineNo > kMaxLines) Warn(QStringLiteral("Error: DISSQLRead with IDisLineNo >") + vb::Str(kMaxLines));
    TableModule& m = Module();
    const TableModule::ReadScope reading(m);
    m.Query(SelectText(QStringLiteral("*"), kTable, DISKeyWhere(CurEntityNo, year, transNo, lineNo)));
    accountNo = SQLGetLong(DISFieldName(6), m.Rs());
    memo = SQLGetText(DISFieldName(7), m.Rs()).trimmed();
    amount = CentsFromDollars(SQLGetDouble(DISFieldName(8), m.Rs()));
    disPtr = SQLGetLong(DISFieldName(10), m.Rs());
    const bool noRow = !m.Rs() || m.Rs()->RecordCount() == 0;
    if (noRow)
        AskContinueMessages(QStringLiteral("No ") + kTable + QStringLiteral(" record found for Trans#=") +
                                vb::Str(transNo) + QStringLiteral(" line#=") + vb::Str(lineNo),
                            g_stopNotFound);
    CheckReadKey(transNo, lineNo);
}

// Uses its own recordset, not the shared module's, so the visitor can call the other reads here
// without disturbing this loop. A year without lines answers true with no visit; false means the
// query failed or gave no open recordset. No order is asked for, so the visitor must not count on
// one.
bool DISSQLReadYearLines(qint32 year, const DISLineVisitor& each) {
    RecordsetVar rs;
    long errorNumber = 0;
    const QString sql =
        SelectText(QStringLiteral("*"), kTable, KeyWhere({{DISFieldName(1), CurEntityNo}, {DISFieldName(3), year}}));
    if (!SQLQuery(sql, rs, errorNumber, true) || !rs || !rs->IsOpen()) return false;
    const QString transField = DISFieldName(4), lineField = DISFieldName(5), accountField = DISFieldName(6),
                  memoField = DISFieldName(7), amountField = DISFieldName(8), ptrField = DISFieldName(10);
    for (; !rs->Eof(); rs->MoveNext())
        each(SQLGetLong(transField, rs), qint16(SQLGetLong(lineField, rs)), SQLGetLong(accountField, rs),
             SQLGetText(memoField, rs).trimmed(), CentsFromDollars(SQLGetDouble(amountField, rs)),
             SQLGetLong(ptrField, rs));
    rs->Close();
    return true;
}

namespace {
// The insert of a line, kept prepared, as posting adds memo lines row after row; the values go
// as the texts the literals hold.
QString InsertLineText(qint32 year, qint32 disNo, qint32 accountNo, const QString& memo, double amount,
                       qint32 disPtr, qint32 transNo, qint16 lineNo, KeptStatement& kept) {
    QStringList columns;
    for (int i = 1; i <= kLastColumn; ++i)
        columns << DISFieldName(i);
    // The order has to match columns 1 to 10. Entity and year are narrowed to 16 bits, which
    // leaves values up to 32767 as they are. DISSQLUpdate has its own list of the same columns, so
    // a change to how a value is stored belongs in both.
    const QStringList values{QString::number(static_cast<qint16>(CurEntityNo)),
                             QString::number(disNo),
                             QString::number(static_cast<qint16>(year)),
                             QString::number(transNo),
                             QString::number(lineNo),
                             QString::number(accountNo),
                             memo.trimmed(),
                             vb::NumberText(DollarsFromCents(amount)),
                             QStringLiteral("$"),
                             QString::number(disPtr)};
    InsertStyle style;
    style.blankBeforeColumns = false;
    return KeptInsertText(kTable, columns, values, style, kept);
}
} // namespace

bool DISSQLExist(qint32 year, qint32 disNo, qint32 transNo, qint16 lineNo) {
    // The text is built once because only the parameters differ between calls; their order below
    // has to follow the columns given to KeptKeyWhere. The lambda builds the same query with the
    // values written in.
    static const QString sql =
        SelectText(DISFieldName(4), kTable,
                   KeptKeyWhere({DISFieldName(1), DISFieldName(3), DISFieldName(4), DISFieldName(5)}));
    const KeptStatement kept{
        {QVariant::fromValue<qint64>(CurEntityNo), year, transNo, lineNo},
        [=] { return SelectText(DISFieldName(4), kTable, DISKeyWhere(CurEntityNo, year, transNo, lineNo)); }};
    return Module().Exists(sql, QStringLiteral("SQL Record Exist Error"), ForDistribution(disNo), &kept);
}

bool DISSQLWrite(qint32 disNo, qint32 accountNo, const QString& memo, double amount, qint32 disPtr,
                 qint32 transNo, qint16 lineNo) {
    return DISSQLWritewithYear(CurYear, disNo, accountNo, memo, amount, disPtr, transNo, lineNo);
}

bool DISSQLWritewithYear(qint32 year, qint32 disNo, qint32 accountNo, const QString& memo, double amount,
                         qint32 disPtr, qint32 transNo, qint16 lineNo) {
    // These checks only warn, and the write goes on. Memo lines pass the last one because
    // DISWriteMemowithYear hands over a negated disNo.
    if (year <= 0)
        Warn(QStringLiteral("Invalid ITrnYear=") + vb::Str(year) +
             QStringLiteral(" in DISSQLWritewithYear for Dis#") + vb::Str(disNo));
    if (transNo == 0) Warn(QStringLiteral("Error: DISSQLWrite with LDisTransNo = 0"));
    if (lineNo == 0) Warn(QStringLiteral("Error: DISSQLWrite with IDisLineNo = 0"));
    if (lineNo > kMaxLines) Warn(QStringLiteral("Error: DISSQLWrite with IDisLineNo >") + vb::Str(kMaxLines));
    if (disNo > 0 && !memo.trimmed().isEmpty())
        Warn(QStringLiteral("Error: DISSQLWrite with Dis with a memo:") + memo.trimmed());
    // A new line (the usual case) is added at once; only when the key is taken (or the insert
    // failed otherwise, which the long way then reports) is the line looked for first.
    if (!SQLLogOn()) {
        try {
            CheckConnection();
            KeptStatement kept;
            const QString sql = InsertLineText(year, disNo, accountNo, memo, amount, disPtr, transNo, lineNo, kept);
            // An insert adds its one row or fails: it may travel with the next statement.
            const db::Connection::DeferrableWrites deferrable(SQLConn());
            // Any other outcome, a DbError included, drops to the steps below without a report.
            // For a line already stored, the insert fails on the key, DISSQLExist finds the line
            // and DISSQLUpdate overwrites it.
            if (SQLConn().RunCached(sql, kept.params).rowsAffected == 1) return true;
        } catch (const db::DbError&) {
        }
    }
    if (DISSQLExist(year, disNo, transNo, lineNo))
        return DISSQLUpdate(year, disNo, accountNo, memo, amount, disPtr, transNo, lineNo);
    return DISSQLAdd(year, disNo, accountNo, memo, amount, disPtr, transNo, lineNo);
}


bool DISSQLAdd(qint32 year, qint32 disNo, qint32 accountNo, const QString& memo, double amount, qint32 disPtr,
               qint32 transNo, qint16 lineNo) {
    TableModule& m = Module();
    // The same insert as on the quick path, but run by WriteStep, which gets the error title and
    // the distribution number to go with it.
    return m.WriteStep(
        [&] {
            KeptStatement kept;
            const QString sql = InsertLineText(year, disNo, accountNo, memo, amount, disPtr, transNo, lineNo, kept);
            return m.Query(sql, kept);
        },
        QStringLiteral("SQL Add Error"), ForDistribution(disNo));
}

bool DISSQLUpdate(qint32 year, qint32 disNo, qint32 accountNo, const QString& memo, double amount,
                  qint32 disPtr, qint32 transNo, qint16 lineNo) {
    TableModule& m = Module();
    return m.WriteStep(
        [&] {
            // The key columns are set to the values the WHERE already matched, so the line keeps
            // its place; Dis_No, account, memo, amount, currency and pointer are what can change.
            const QStringList items =
                NumberSetItems({{DISFieldName(1), CurEntityNo},
                                {DISFieldName(2), disNo},
                                {DISFieldName(3), year},
                                {DISFieldName(4), transNo},
                                {DISFieldName(5), lineNo},
                                {DISFieldName(6), accountNo}}) +
                QStringList{SQLSetText(DISFieldName(7), memo.trimmed()),
                            SQLSetText(DISFieldName(8), vb::NumberText(DollarsFromCents(amount))),
                            SQLSetText(DISFieldName(9), QStringLiteral("$")),
                            SQLSetText(DISFieldName(10), QString::number(disPtr))};
            // By key alone: a line of the transaction this posting unit reserved, no one else's.
            return m.Query(UpdateText(kTable, items, DISKeyWhere(CurEntityNo, year, transNo, lineNo)));
        },
        QStringLiteral("SQL Update Error"), ForDistribution(disNo));
}

// The condition has no year, so the entity's lines of all years count. Memo lines carry account 0
// and do not count for any other account.
qint32 DISSQLCountForAct(qint32 accountNo) {
    return Module().Count(
        SelectText(DISFieldName(2), kTable,
                   KeyWhere({{DISFieldName(1), CurEntityNo}, {DISFieldName(6), accountNo}})),
        QStringLiteral("SQL DIS Count for Act Error"),
        ForEntityRows(QStringLiteral("DIS"), QStringLiteral("for Account No:") + vb::Str(accountNo)));
}

void DISFileRead(qint32 disNo, qint32& accountNo, QString& memo, double& amount, qint32& disPtr,
                 qint32 transNo, qint16 lineNo) {
    // Reads again after each DbError and leaves on the first read that ends normally. Error 52
    // goes round silently; others pass through FileErrorReport first.
    for (;;) {
        try {
            DISSQLRead(disNo, accountNo, memo, amount, disPtr, transNo, lineNo);
            return;
        } catch (const db::DbError& e) {
            if (e.Number() == 52) continue;
            QString answer;
            FileErrorReport(e.Number(), 0, 5, 4, answer, e.Description());
        }
    }
}

bool DISFileWrite(qint32 disNo, qint32 accountNo, const QString& memo, double amount, qint32 disPtr,
                  qint32 transNo, qint16 lineNo) {
    return DISSQLWrite(disNo, accountNo, memo, amount, disPtr, transNo, lineNo);
}

void DISReadMemo(qint32 disNo, QString& memo, qint32& disPtr, qint32 transNo, qint16 lineNo) {
    DISReadMemowithYear(CurYear, disNo, memo, disPtr, transNo, lineNo);
}

// Reads the row like any other line and drops account and amount. The minus sign mirrors the write
// side but has no effect here, as DISSQLReadwithYear ignores that argument.
void DISReadMemowithYear(qint32 year, qint32 disNo, QString& memo, qint32& disPtr, qint32 transNo,
                         qint16 lineNo) {
    qint32 accountNo = 0;
    double amount = 0;
    DISSQLReadwithYear(year, -disNo, accountNo, memo, amount, disPtr, transNo, lineNo);
}

bool DISWriteMemo(qint32 disNo, const QString& memo, qint32 disPtr, qint32 transNo, qint16 lineNo) {
    return DISWriteMemowithYear(CurYear, disNo, memo, disPtr, transNo, lineNo);
}

// For disNo 37 the row gets Dis_No -37, account 0 and amount 0. The negative number also avoids
// the warning that DISSQLWritewithYear gives for a memo with a positive one.
bool DISWriteMemowithYear(qint32 year, qint32 disNo, const QString& memo, qint32 disPtr, qint32 transNo,
                          qint16 lineNo) {
    return DISSQLWritewithYear(year, -disNo, 0, memo, 0, disPtr, transNo, lineNo);
}

// SplitLineShares parses this text back, so the colon, the arrow and the word shares have to stay
// as its pattern expects. A ratio text of "2 for 1" with 100 and 200 gives "2 for 1: 100 -> 200
// shares".
QString SplitLineMemo(const QString& ratioText, double before, double after) {
    return ratioText + QStringLiteral(": ") + vb::NumberText(before) + QStringLiteral(" -> ") +
           vb::NumberText(after) + QStringLiteral(" shares");
}

// The plain search for the arrow spares ordinary memos the regular expression. The pattern then
// wants a ratio text containing "for", a colon and two numbers: .5 and 1e-7 are accepted, 1,000 is
// not. Use before and after only when the answer is true, as a number that fails to convert has
// already been assigned.
bool SplitLineShares(const QString& memo, double& before, double& after) {
    if (!memo.contains(QStringLiteral(" -> "))) return false;
    static const QRegularExpression form(
        QStringLiteral("^\\s*\\S.* for .*:\\s*(-?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\\s*->\\s*"
                       "(-?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\\s+shares\\s*$"));
    const QRegularExpressionMatch m = form.match(memo);
    if (!m.hasMatch()) return false;
    bool beforeOk = false, afterOk = false;
    before = m.captured(1).toDouble(&beforeOk);
    after = m.captured(2).toDouble(&afterOk);
    return beforeOk && afterOk;
}

// "3 for 2" gives 1.5 and "1 for 10" gives 0.1. Extra blanks are folded first. Anything but three
// words around a lowercase "for", or a number that is zero or negative, gives 0, which cannot be
// mistaken for a ratio such as these.
double SplitWordsRatio(const QString& words) {
    const QStringList parts = words.simplified().split(QLatin1Char(' '));
    if (parts.size() != 3 || parts[1] != QLatin1String("for")) return 0;
    bool okN = false, okD = false;
    const double n = parts[0].toDouble(&okN), d = parts[2].toDouble(&okD);
    return okN && okD && n > 0 && d > 0 ? n / d : 0;
}

bool SplitLineShareChange(const QString& memo, double& change) {
    double before = 0, after = 0;
    if (!SplitLineShares(memo, before, after)) return false;
    // Rounding to nine decimals removes binary noise: 0.3 - 0.1 comes out as 0.19999999999999998
    // and becomes 0.2. When the count shrinks the change is negative, so 100 to 10 gives -90.
    change = std::round((after - before) * 1e9) / 1e9;
    return true;
}

} // namespace mv
