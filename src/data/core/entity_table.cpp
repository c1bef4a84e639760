/*
 * Reads and writes the table that holds one row of details and options per entity. Columns are
 * handled by number: kColumns turns a number into a database name, and USRSQLRead sends each
 * numbered column to the row struct or to a slot of the settings array. The reads share one
 * recordset, so each one opens, queries, takes its values and closes before another begins. The
 * column writes work from row images instead, which carry the value read earlier so that a change
 * made by another user in between can be noticed.
 */
#include "data/core/entity_table.h"

#include "data/core/field_readers.h"
#include "data/core/sql_connection.h"
#include "data/core/table_module.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/base64.h"
#include "shell/numbers.h"

#include <functional>

namespace mv {

std::array<double, 11> USRAmt{};
long EntityJournalNo = 1;

namespace {
const QString kTable = QStringLiteral("Entity");

// The position in this list is the column number used throughout, so an entry can't be inserted or
// removed without shifting the numbers after it. The null entries at 0 and 21 to 30 hold unused
// numbers. Entry 20 has no digit, while the amounts themselves are read by names built as
// User_Amt0 to User_Amt10.
const char* const kColumns[] = {
    nullptr,
    "Entity_No",
    "Entity_Name",
    "Entity_Type",
    "Last_Accessed",
    "Last_Year_Accessed",
    "Entity_Password",
    "First_Name",
    "Spouse",
    "Last_Name",
    "Calendar",
    "Active_Month",
    "Start_Month",
    "End_Month",
    "Status",
    "Output_Mode",
    "Logon",
    "Time_Log",
    "Operator",
    "Prepared_By",
    "User_Amt",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Opt_Sys",
    "Opt_Trans_Entry",
    "Opt_Status",
    "Opt_Add_Symbol",
    "Opt_Closed_Months",
    "Last_Trans_Cat",
    "Journal",
    "Cap_Gain_Short_ActNo",
    "Cap_Gain_Mid_ActNo",
    "Cap_Gain_Long_ActNo",
    "Transfer_Clr_ActNo",
    "Unreal_Gain_ActNo",
    "Opt_Print_Check",
    "Opt_Act_Inv",
    "Last_Eval_Date",
    "Last_Report_Group",
    "Last_Report_No",
    "Opt_New_Year",
    "Opt_Act_Name",
    "Opt_Pay_Name",
    "Prev_Version",
    "Rpt_Opt_ISBS",
    "Rpt_Opt_ISBS2",
    "Rpt_Opt_ISBS3",
    "Rpt_Opt_IS_PercentNo",
    "Rpt_Opt_BS_PercentNo",
    "Rpt_Opt_IS_Titles",
    "Rpt_Opt_BS_Titles",
    "Rpt_Opt_Tax",
    "Rpt_Opt_Inv",
    "Rpt_Opt_Inv2",
    "Rpt_Opt_Trans_Entry",
    "Rpt_Sort_Trans_Entry",
    "Rpt_Trans_Entry_Status",
    "Rpt_Opt_Trans_Pay",
    "Rpt_Opt_Trans_Act",
    "Rpt_Sort_Trans_Act",
    "Rpt_Opt_Trial_Bal",
    "Rpt_Opt_COA",
    "MNT",
    "Bottom_Margin",
    "Data_Version",
    "Year_List",
    "Deleted",
    "Deleted_Date",
    "Entity_Abbr",
    "Opt_Closed_Year",
    "Logon_User",
    "Rpt_Opt_Alloc",
    "Rpt_Opt_Alloc2",
    "Rpt_Opt_AllocPercentNo",
    "Rpt_Opt_ZKR",
    "Rpt_Opt_ZKRPercentNo",
};
// Must stay the index of the last name in kColumns, since USRFieldIndex searches up to it.
constexpr int kLastColumn = 83;

// Built on the first call and then kept, so every caller here works on the same module and the
// same recordset.
TableModule& Module() {
    static TableModule module(kTable, USRFieldName);
    return module;
}
} // namespace

QString USRFieldName(int index) {
    return ColumnName(kColumns, index, QStringLiteral(" for USRFieldName$()"));
}

// The match is case-sensitive. The null test matters for an empty name, which would otherwise
// equal the first gap and give 21 instead of 0.
int USRFieldIndex(const QString& name) {
    for (int i = 1; i <= kLastColumn; ++i)
        if (kColumns[i] && name == QLatin1String(kColumns[i])) return i;
    return 0;
}

QString USRKeyWhere(long entityNo) {
    return QStringLiteral("Entity_No = ") + QString::number(entityNo);
}

void USROpenRead() {
    Module().OpenRead();
}
void USRCloseRead() {
    Module().CloseRead();
}
void USROpenWrite() {
    Module().OpenWrite();
}
void USRCloseWrite() {
    Module().CloseWrite();
}

// The first character other than "?" ends the check and leaves the password as it is, so an empty
// text passes through the loop and is replaced too.
void USRPasswordText(QString& password) {
    for (QChar c : password)
        if (c != QLatin1Char('?')) return;
    password = PackPW(QStringLiteral("________"));
}

// Values from -12 to 12 pass unchanged, 13 and above become -1, and -13 and below become 0.
int USRMonthClamp(int month) {
    if (month >= -12 && month <= 12) return month;
    if (month > 12) return -1;
    return 0;
}

// Nothing is read while the list of steps is being built; the loop at the end runs them in order.
// The steps hold references to the parameters and to the local helpers, so they must run before
// this function returns.
void USRSQLRead(long entityNo, EntityRow& row, SettingsArray& settings, std::array<double, 11>& userAmt,
                bool readOptions) {
    // This only tells the user; the read still goes ahead with key 0.
    if (entityNo == 0) vb::MsgBox(QStringLiteral("EntityNo = 0 on USRSQLRead"), vb::vbOKOnly);
    RecordsetVar& rs = Module().Rs();
    auto text = [&](int col) { return SQLGetText(USRFieldName(col), rs); };
    // A stored number beyond 16 bits, such as 40000, raises an overflow error here instead of
    // wrapping. The conversion happens after SQLGetLong has returned, so the error belongs to the
    // enclosing step and not to the reader's own Retry box.
    auto int16 = [&](int col) { return IntOrOverflow(SQLGetLong(USRFieldName(col), rs)); };

    // Each read is one step: Retry repeats it, Ignore goes on, Abort closes and returns.
    std::vector<std::function<void()>> steps;
    steps.push_back([&] { USROpenRead(); });
    steps.push_back([&] { Module().Query(SelectText(QStringLiteral("*"), kTable, USRKeyWhere(entityNo))); });
    // A missing row is reported but doesn't stop the list. With an empty recordset the later
    // readers return empty text and zeros, which the steps then store over the old values.
    steps.push_back([&] {
        if (!rs || rs->RecordCount() == 0)
            vb::MsgBox(QStringLiteral("No Entity Record for Entity#=") +
                           vb::Str(static_cast<long long>(entityNo)),
                       vb::vbOKOnly);
    });
    steps.push_back([&] { row.name = text(2); });
    steps.push_back([&] { row.type = int16(3); });
    steps.push_back([&] { row.calendar = text(10); });
    steps.push_back([&] { row.mnt = text(70); });
    steps.push_back([&] { row.lastAccessed = SQLGetPackedDate(USRFieldName(4), rs); });
    steps.push_back([&] { row.activeMonth = int16(11); });
    steps.push_back([&] {
        row.password = text(6);
        USRPasswordText(row.password);
    });
    steps.push_back([&] { row.firstName = text(7); });
    steps.push_back([&] { row.spouse = text(8); });
    steps.push_back([&] { row.lastName = text(9); });
    steps.push_back([&] { row.startMonth = int16(12); });
    steps.push_back([&] { row.endMonth = int16(13); });
    steps.push_back([&] { row.outputMode = int16(15); });
    steps.push_back([&] { row.logon = int16(16); });
    steps.push_back([&] { row.dataVersion = text(72); });
    steps.push_back([&] { row.timeLog = text(17); });
    steps.push_back([&] { row.operatorName = text(18); });
    steps.push_back([&] { row.preparedBy = text(19); });
    steps.push_back([&] { row.status = int16(14); });
    steps.push_back([&] { row.lastYearAccessed = int16(5); });
    // The index is captured by value because the step runs after the loop has ended.
    for (int i = 0; i <= 10; ++i)
        steps.push_back(
            [&, i] { userAmt[i] = SQLGetDouble(QStringLiteral("User_Amt") + QString::number(i), rs); });

    if (readOptions) {
        // Queues the copy of one column into one settings slot. Both numbers are captured by
        // value, as these parameters are gone when the step runs. The slots follow no order, for
        // instance column 56 fills slot 110 and column 55 fills slot 111, so each pair has to be
        // kept as it stands.
        auto slot = [&](int col, int index) {
            steps.push_back([&, col, index] { settings[index] = int16(col); });
        };
        // The value is dropped, yet a stored number that doesn't fit 16 bits still raises the
        // step's error.
        auto unused = [&](int col) { steps.push_back([&, col] { (void)int16(col); }); };
        slot(31, 69);
        slot(32, 40);
        slot(33, 49);
        slot(34, 98);
        steps.push_back([&] { settings[112] = static_cast<short>(USRMonthClamp(int16(35))); });
        slot(77, 116);
        unused(36);
        steps.push_back([&] { EntityJournalNo = SQLGetLong(USRFieldName(37), rs); });
        slot(38, 63);
        slot(39, 93);
        slot(40, 64);
        slot(41, 41);
        slot(42, 44);
        slot(43, 46);
        slot(44, 31);
        steps.push_back([&] { (void)SQLGetPackedDate(USRFieldName(45), rs); });
        slot(46, 89);
        slot(47, 90);
        slot(48, 94);
        slot(49, 96);
        slot(50, 97);
        slot(51, 88);
        slot(52, 27);
        slot(53, 51);
        slot(54, 71);
        slot(56, 110);
        slot(55, 111);
        slot(57, 55);
        slot(58, 56);
        slot(59, 30);
        slot(60, 37);
        slot(61, 114);
        slot(62, 38);
        slot(63, 53);
        unused(64);
        slot(65, 39);
        slot(66, 54);
        slot(67, 115);
        slot(68, 95);
        slot(69, 52);
        slot(71, 85);
        // Has to come after the steps that fill slots 110, 111 and 37. A -1 in slot 110 becomes 1
        // while 0 stays, but in slot 37 it is the 0 that becomes 1.
        steps.push_back([&] {
            if (settings[110] < 0) settings[110] = 1;
            if (settings[111] < 0) settings[111] = 1;
            if (settings[37] == 0) settings[37] = 1;
        });
        slot(79, 118);
        slot(80, 119);
        slot(81, 120);
        slot(82, 103);
        slot(83, 104);
    }
    steps.push_back([&] {
        ValidMonth(row.activeMonth);
        ValidMonth(row.startMonth);
        ValidMonth(row.endMonth);
    });
    // Runs without readOptions as well, and then checks the value the program-wide variable
    // already had.
    steps.push_back([&] {
        if (EntityJournalNo < 1) EntityJournalNo = 1;
    });
    // Guarantees at least two characters: an empty text becomes two spaces, and "A" becomes "A"
    // with two spaces after it.
    steps.push_back([&] {
        if (row.timeLog.size() < 2) row.timeLog += QStringLiteral("  ");
    });
    // Closing is a step of its own, so an error in it gets the same box as a failed read.
    steps.push_back([&] { USRCloseRead(); });

    const QString object = QStringLiteral("Entity No:") + vb::Str(static_cast<long long>(entityNo));
    for (const auto& step : steps) {
        // Abort leaves the outputs partly filled: the steps already run have stored their values,
        // later fields keep what the caller passed in, and the corrections at the end of the list
        // haven't been made.
        if (TrapStep(step, QStringLiteral("SQL Read Error"), object) == StepOutcome::Aborted) {
            USRCloseRead();
            return;
        }
    }
}

QString USRSQLReadName(long entityNo) {
    QString name;
    USROpenRead();
    Module().Query(SelectText(QStringLiteral("Entity_Name"), kTable, USRKeyWhere(entityNo)));
    // Only taking the value is trapped. An abort clears the name and still falls through to the
    // close below.
    const StepOutcome outcome = TrapStep(
        [&] {
            RecordsetVar& rs = Module().Rs();
            if (rs && rs->RecordCount() > 0) name = SQLGetText(QStringLiteral("Entity_Name"), rs);
        },
        QStringLiteral("SQL Record Get Entity Name Error"),
        QStringLiteral("for Entity No:") + vb::Str(static_cast<long long>(entityNo)));
    if (outcome == StepOutcome::Aborted) name.clear();
    USRCloseRead();
    return name;
}

void USRSQLReadYearList(long entityNo, QString& yearList, const QString& database) {
    USROpenRead();
    const QString table = database.isEmpty() ? kTable : SQLTableName(database, kTable);
    Module().Query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") +
                   USRKeyWhere(entityNo));
    // When the entity has no row, the reader gives empty text, which replaces whatever the
    // caller's list held.
    yearList = SQLGetText(QStringLiteral("Year_List"), Module().Rs());
    USRCloseRead();
}

// The row image is put together by hand from what the caller shows, without reading the row first.
// With shown 120 and value 0, a row that still holds 120 is set to 0, while one that now holds 135
// is left alone and reported as changed meanwhile.
RowWrite USRWriteAccountColumn(long entityNo, int columnIndex, long shown, long value) {
    RowImage read;
    read.table = kTable;
    read.key = {{QStringLiteral("Entity_No"), qint64(entityNo)}};
    const QString column = USRFieldName(columnIndex);
    // The account this copy shows for the setting is the value the write rests on; 0 stands
    // for none however the row keeps it.
    read.values = {{column, QVariant(qint64(shown))}};
    read.links = {column};
    // No read has confirmed the row, so the image has to state that it exists.
    read.found = true;
    return WriteChangedColumns(read, {{column, QVariant(qint64(value))}});
}

bool USRSQLClearAccountColumns(long entityNo, const QStringList& columns, long accountNo, QList<long>& stored) {
    stored.clear();
    bool ran = true;
    const RowImage read = ReadRowImage(kTable, {{QStringLiteral("Entity_No"), qint64(entityNo)}}, columns,
                                       ReadLock::Update, &ran);
    // Separates a read that failed from one that ran; stored is still empty at this point.
    if (!ran) return false;
    // Only a column that names the account as stored now is cleared, over that value.
    ColumnValues wanted;
    for (const QString& column : columns) {
        // With accountNo 50 and columns holding 50, 72 and 50, the first and third are queued for
        // clearing and stored becomes 0, 72, 0. The list is filled before the write, so it
        // describes the row only if the function returns true.
        const bool names = read.Value(column).toLongLong() == accountNo;
        stored << (names ? 0L : long(read.Value(column).toLongLong()));
        if (names) wanted << qMakePair(column, QVariant(0));
    }
    const RowWrite write = WriteChangedColumns(read, wanted);
    // Any result other than these two counts as success.
    return write.result != RowWrite::Failed && write.result != RowWrite::ChangedMeanwhile;
}

namespace {
QString UserAmtColumn(int index) {
    return QStringLiteral("User_Amt") + QString::number(index);
}
} // namespace

// first 3 with count 2 reads User_Amt3 and User_Amt4. The range isn't checked, so the caller must
// keep it within 0 to 10.
RowImage USRReadUserAmts(long entityNo, int first, int count, ReadLock lock) {
    QStringList columns;
    for (int i = first; i < first + count; ++i)
        columns << UserAmtColumn(i);
    return ReadRowImage(kTable, {{QStringLiteral("Entity_No"), qint64(entityNo)}}, columns, lock);
}

RowWrite USRWriteUserAmts(const RowImage& read, const QList<QPair<int, double>>& amounts) {
    ColumnValues wanted;
    for (const auto& [index, amount] : amounts)
        wanted << qMakePair(UserAmtColumn(index), QVariant(amount));
    return WriteChangedColumns(read, wanted);
}

RowImage USRReadValuationDate(long entityNo, ReadLock lock) {
    return ReadRowImage(kTable, {{QStringLiteral("Entity_No"), qint64(entityNo)}},
                        {QStringLiteral("Last_Eval_Date")}, lock);
}

RowWrite USRWriteValuationDate(const RowImage& read, const QDate& date) {
    const QString column = QStringLiteral("Last_Eval_Date");
    // Over the date the caller read; an image without it rests on nothing.
    if (!read.Has(column)) return {RowWrite::Failed, {column}, {}};
    // With no row there is nothing to update, so a default result is returned and no statement is
    // run.
    if (!read.found) return {};
    return WriteChangedColumns(read, {{column, QVariant(date)}});
}

} // namespace mv
