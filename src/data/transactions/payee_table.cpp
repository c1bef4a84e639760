/*
 * Reads, writes, numbers and lists payee records, mainly for the entity in CurEntityNo, along with
 * their automatic-entry lines. To edit a payee, PAYSQLReadForWrite returns the rows as stored
 * beside the decoded values, and PAYSQLUpdate takes that image back with the new values and writes
 * only what differs, the record first and then the lines. A new number is reserved by PAYSQLAddNew
 * in a transaction frame that can start over with another number, while PAYSQLAdd inserts a full
 * record under a number the caller already has. The plain reads share one table module; reads
 * meant for a unit of work run on the connection and leave their errors to that unit.
 */
#include "data/transactions/payee_table.h"

#include "data/core/row_image.h"

#include "data/core/entity_table.h"
#include "data/core/field_readers.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "data/core/table_module.h"
#include "data/transactions/table_helpers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "shell/strings.h"

namespace mv {

namespace {
const QString kTable = QStringLiteral("Payee");
// The functions pick columns by their number here, and the numbers do not follow the key: Pay_No
// is 2 and Entity_No is 4. New columns belong at the end.
const char* const kColumns[] = {nullptr,      "Pay_Name",   "Pay_No",      "Pay_For", "Entity_No",
                                "Address_No", "Start_Date", "Delete_Date", "Set_No",  "Due_Date",
                                "PayeePayor", "How_Often",  "How_OftenNo", "MD"};

TableModule& Module() {
    static TableModule module(kTable, PAYFieldName);
    return module;
}

QString ForPayee(qint32 payNo) {
    return QStringLiteral("for payee:") + vb::Str(payNo);
}

qint16 Read16(int column, RecordsetVar& rs) {
    // The column is read as a 32-bit number and narrowed through IntOrOverflow rather than by a
    // plain cast.
    return IntOrOverflow(SQLGetLong(PAYFieldName(column), rs));
}

// The key under which a due date outside the packed years is remembered.
QString DueDateKey(qint32 payNo) {
    // The bars keep the two numbers apart: entity 1 with payee 23 and entity 12 with payee 3 give
    // different keys.
    return QStringLiteral("Payee|") + QString::number(CurEntityNo) + QLatin1Char('|') + QString::number(payNo);
}

// Number, name, for text, payee/payor, how often, interval, due date, set and MD of the row.
void ReadRow(RecordsetVar& rs, QString& payName, QString& payFor, qint16& payeePayor, qint16& howOften,
             qint16& howOftenNo, qint16& dueDate, qint16& setNo, qint16& md) {
    payName = SQLGetText(PAYFieldName(1), rs);
    payFor = SQLGetText(PAYFieldName(3), rs);
    payeePayor = Read16(10, rs);
    howOften = Read16(11, rs);
    howOftenNo = Read16(12, rs);
    // The payee number for the key is taken from the row itself, because the range read meets a
    // different payee at each row. The recordset must therefore still stand on that row.
    dueDate = SQLGetPackedDateKeeping(PAYFieldName(9), rs, [&] { return DueDateKey(SQLGetLong(PAYFieldName(2), rs)); });
    setNo = Read16(8, rs);
    md = Read16(13, rs);
}

// Writes the statement and then the lines; Abort on the statement leaves the lines alone.
bool WriteWithLines(const QString& sql, const QString& phrase, qint32 payNo, const PayAEActions& actions,
                    const PayAEAccounts& accounts, const PayAEAmounts& amounts, const PayAEMemos& memos) {
    TableModule& m = Module();
    bool ran = false;
    m.OpenWrite();
    const StepOutcome outcome = TrapStep([&] { ran = m.Query(sql); }, phrase, ForPayee(payNo));
    bool linesRan = false;
    // The lines are written unless the user aborted, so also after an error that was passed over.
    // They are read under an update lock just before, so lines already stored under this number
    // are updated or deleted instead of colliding with the inserts.
    if (outcome != StepOutcome::Aborted)
        linesRan = PAYAESQLWriteLines(payNo, PAYAESQLReadLineImages(payNo, ReadLock::Update), actions, accounts,
                                      amounts, memos)
                       .Stored();
    m.CloseWrite();
    // True needs the statement, its step and the lines to have succeeded. On false, part of the
    // data may still have been stored.
    return ran && outcome == StepOutcome::Done && linesRan;
}

// Lists of the rows of sql: element 0 the count, then the two columns of each row.
template <typename A>
void ReadList(const QString& sql, std::vector<A>& firstList, const QString& firstColumn,
              std::vector<qint32>& payeeList, const QString& errorObject) {
    TableModule& m = Module();
    m.OpenRead();
    m.Query(sql);
    // These three live outside the step so that, if the step is run again after an error, it goes
    // on at row i and does not size and clear the lists anew.
    qint32 n = 0;
    int i = 1;
    int stage = 0;
    const StepOutcome outcome = TrapStep(
        [&] {
            RequireRecordset(m.Rs());
            RecordsetVar& r = m.Rs();
            if (stage == 0) {
                n = r->RecordCount();
                // The lists grow but never shrink, so a longer list keeps old values behind the
                // last row. Element 0 of the first list gives the valid length; element 0 of the
                // payee list is not set.
                if (static_cast<qint64>(firstList.size()) - 1 < n) firstList.assign(n + 1, 0);
                // The second list must hold the rows too.
                if (static_cast<qint64>(payeeList.size()) - 1 < n) payeeList.resize(n + 1, 0);
                firstList[0] = static_cast<A>(n);
                stage = 1;
            }
            for (; i <= n; ++i) {
                if (r->Eof()) {
                    vb::MsgBox(QStringLiteral("EOF before # of Pay address records") + vb::Str(i) +
                                   vb::Str(n),
                               vb::vbOKOnly);
                    return;
                }
                // The two lists run side by side: element i of both comes from the same row.
                payeeList[i] = SQLGetLong(PAYFieldName(2), r);
                firstList[i] = static_cast<A>(SQLGetLong(firstColumn, r));
                r->MoveNext();
            }
        },
        QStringLiteral("SQL Read Error"), errorObject);
    (void)outcome;
    m.CloseRead();
}
} // namespace

QString PAYFieldName(int index) {
    return ColumnName(kColumns, index, QStringLiteral(" for PAYFieldName$()"));
}

QString PAYKeyWhere(qint32 entityNo, qint32 payNo) {
    return KeyWhere({{PAYFieldName(4), entityNo}, {PAYFieldName(2), payNo}});
}

void PAYOpenRead() {
    Module().OpenRead();
}
void PAYCloseRead() {
    Module().CloseRead();
}
void PAYOpenWrite() {
    Module().OpenWrite();
}
void PAYCloseWrite() {
    Module().CloseWrite();
}

// The payee number selects the record, and a linesFlag other than 0 asks for the lines too; with 0
// the four arrays are left untouched. The last two parameters are not used.
void PAYSQLRead(qint32& payNo, QString& payName, QString& payFor, qint16& payeePayor, qint16& md,
                qint16& howOften, qint16& field7, qint16& field8, qint16& howOftenNo, qint16& dueDate,
                qint16& setNo, qint16& linesFlag, PayAEActions& actions, PayAEAccounts& accounts,
                PayAEAmounts& amounts, PayAEMemos& memos, RecordsetVar*, qint16) {
    TableModule& m = Module();
    const TableModule::ReadScope reading(m);
    m.Query(SelectText(QStringLiteral("*"), kTable, PAYKeyWhere(CurEntityNo, payNo)));
    ReadRow(m.Rs(), payName, payFor, payeePayor, howOften, howOftenNo, dueDate, setNo, md);
    // These two do not come from the row; every call gives the same values.
    field8 = -1;
    field7 = 0;
    if (linesFlag != 0) {
        PAYAESQLReadLines(payNo, actions, accounts, amounts, memos);
        if (md == 1) accounts[0] = static_cast<qint32>(EntityJournalNo);
    }
}

namespace {
// The Payee columns a payee record holds, as read for a write over them.
const QStringList& RecordColumns() {
    // A field added to the record must be listed here, decoded in PAYSQLReadForWrite and compared
    // in PAYSQLUpdate. Address_No is left out because PAYSQLUpdateAddressNo writes it on its own.
    static const QStringList columns{QStringLiteral("Pay_Name"),    QStringLiteral("Pay_For"),
                                     QStringLiteral("PayeePayor"),  QStringLiteral("How_Often"),
                                     QStringLiteral("How_OftenNo"), QStringLiteral("Due_Date"),
                                     QStringLiteral("Set_No"),      QStringLiteral("MD")};
    return columns;
}

qint16 Number16(const RowImage& read, const QString& column) {
    return IntOrOverflow(read.Value(column).toDouble());
}

qint16 PackedOf(const RowImage& read) {
    // A missing date gives 0, the same value that stands for no valid date in the comparison of
    // PAYSQLUpdate.
    const QDate stored = FullDateOfValue(read.Value(QStringLiteral("Due_Date")));
    return stored.isValid() ? DateToPacked(stored) : 0;
}

QString StoredText(const QString& text) {
    // A NUL cannot travel inside an SQL text: blanks, as the insert writes them.
    return NullsToBlanks(text).trimmed();
}
} // namespace

// Returns the record and its lines as stored and fills the parameters with the decoded values. The
// caller edits the decoded values and hands the image back to PAYSQLUpdate unchanged, since the
// image is what the write is compared with. The lock asked for covers both the record and its
// lines.
PayeeImage PAYSQLReadForWrite(qint32 payNo, QString& payName, QString& payFor, qint16& payeePayor, qint16& md,
                              qint16& howOften, qint16& howOftenNo, qint16& dueDate, qint16& setNo,
                              PayAEActions& actions, PayAEAccounts& accounts, PayAEAmounts& amounts,
                              PayAEMemos& memos, ReadLock lock) {
    PayeeImage image;
    // Pay_No must stay the last key part, as PAYSQLUpdate takes the payee number from there.
    image.row = ReadRowImage(kTable, {{QStringLiteral("Entity_No"), QVariant::fromValue<qint64>(CurEntityNo)},
                                      {QStringLiteral("Pay_No"), payNo}},
                             RecordColumns(), lock);
    image.lines = PAYAESQLReadLineImages(payNo, lock);
    const RowImage& r = image.row;
    payName = r.Value(QStringLiteral("Pay_Name")).toString();
    payFor = r.Value(QStringLiteral("Pay_For")).toString();
    payeePayor = Number16(r, QStringLiteral("PayeePayor"));
    howOften = Number16(r, QStringLiteral("How_Often"));
    howOftenNo = Number16(r, QStringLiteral("How_OftenNo"));
    dueDate = PackedOf(r);
    setNo = Number16(r, QStringLiteral("Set_No"));
    md = Number16(r, QStringLiteral("MD"));
    PAYAELinesFromImages(image.lines, actions, accounts, amounts, memos);
    if (md == 1) accounts[0] = static_cast<qint32>(EntityJournalNo);
    return image;
}

RowWrite PAYSQLUpdate(const PayeeImage& read, const QString& payName, const QString& payFor, qint16 payeePayor,
                      qint16 md, qint16 howOften, qint16 howOftenNo, qint16 dueDate, qint16 setNo,
                      const PayAEActions& actions, const PayAEAccounts& accounts, const PayAEAmounts& amounts,
                      const PayAEMemos& memos) {
    const RowImage& r = read.row;
    // Each field compared as the record holds it: a NULL read as 0 and written back as 0 is no
    // change, and a due date outside the packed years stays as stored while its packed date does.
    ColumnValues wanted;
    const auto text = [&](const char* column, const QString& value) {
        const QString c = QString::fromLatin1(column);
        // Both sides are compared trimmed, so blanks around a name cause no write.
        const QString stored = StoredText(value);
        // A text cleared is stored as NULL.
        if (r.Value(c).toString().trimmed() != stored)
            wanted << qMakePair(c, stored.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(stored));
    };
    const auto number = [&](const char* column, qint16 value) {
        const QString c = QString::fromLatin1(column);
        if (!r.found || r.Value(c).isNull() || Number16(r, c) != value) wanted << qMakePair(c, QVariant(value));
    };
    text("Pay_Name", payName);
    text("Pay_For", payFor);
    number("PayeePayor", payeePayor);
    number("How_Often", howOften);
    number("How_OftenNo", howOftenNo);
    // Compared in packed form: a stored date that is missing packs to 0, so a dueDate of 0 leaves
    // such a column alone.
    if (!r.found || PackedOf(r) != dueDate)
        wanted << qMakePair(QStringLiteral("Due_Date"), QVariant(SQLPackedDateText(dueDate)));
    number("Set_No", setNo);
    number("MD", md);
    const qint32 payNo = qint32(r.key.back().second.toLongLong());
    TableModule& m = Module();
    RowWrite write;
    m.OpenWrite();
    const StepOutcome outcome = TrapStep(
        [&] {
            // The record goes first, and the lines are touched only if it was stored or needed no
            // change. A record changed by another user meanwhile thus leaves the lines as they
            // are.
            write = WriteChangedColumns(r, wanted);
            if (write.Stored()) {
                const RowWrite lines = PAYAESQLWriteLines(payNo, read.lines, actions, accounts, amounts, memos);
                write.changed << lines.changed;
                if (lines.result != RowWrite::Nothing) {
                    // The record's own result stands unless it had nothing to write or the lines
                    // failed. An unchanged record with one changed line reports Written; a written
                    // record with a line changed elsewhere reports the line's result, with what is
                    // stored now.
                    if (write.result == RowWrite::Nothing || !lines.Stored()) write.result = lines.result;
                    if (!lines.Stored()) write.storedNow = lines.storedNow;
                }
            }
        },
        QStringLiteral("SQL Update Error"), ForPayee(payNo));
    m.CloseWrite();
    // An error may strike after the record was written but before the lines were done. The result
    // would then still read as stored, so it is turned into a failure.
    if (outcome != StepOutcome::Done && write.Stored()) write.result = RowWrite::Failed;
    return write;
}

bool PAYSQLExist(qint32 payNo) {
    return Module().HasRows(SelectText(PAYFieldName(2), kTable, PAYKeyWhere(CurEntityNo, payNo)));
}

// The unnamed parameters are accepted but not used. The lines are always written, up to the first
// action 0.
bool PAYSQLAdd(qint32 payNo, const QString& payName, const QString& payFor, qint16 payeePayor, qint16 md,
               qint16 howOften, qint16, qint16, qint16 howOftenNo, qint16 dueDate, qint16 setNo, qint16,
               const PayAEActions& actions, const PayAEAccounts& accounts, const PayAEAmounts& amounts,
               const PayAEMemos& memos) {
    // Columns and values pair up by position, ten of each, so a change in one list needs the same
    // change at the same place in the other.
    const QStringList columns{PAYFieldName(4),  PAYFieldName(2),  PAYFieldName(1),  PAYFieldName(3),
                              PAYFieldName(10), PAYFieldName(11), PAYFieldName(12), PAYFieldName(9),
                              PAYFieldName(8),  PAYFieldName(13)};
    const QStringList values{SQLQuoteInt(static_cast<qint16>(CurEntityNo)),
                             SQLQuoteLong(payNo),
                             SQLQuote(NullsToBlanks(payName).trimmed()),
                             SQLQuote(NullsToBlanks(payFor).trimmed()),
                             SQLQuoteInt(payeePayor),
                             SQLQuoteInt(howOften),
                             SQLQuoteInt(howOftenNo),
                             QLatin1Char('\'') + SQLPackedDateText(dueDate) + QLatin1Char('\''),
                             SQLQuoteInt(setNo),
                             SQLQuoteInt(md)};
    InsertStyle style;
    style.blankBeforeColumns = false;
    style.valuesWord = QStringLiteral(" VALUES(");
    return WriteWithLines(InsertText(kTable, columns, values, style), QStringLiteral("SQL Add Error"), payNo,
                          actions, accounts, amounts, memos);
}

namespace {
QString MaxPayNoSql() {
    return QStringLiteral("SELECT MAX(Pay_No)  FROM Payee WHERE Entity_No = ") + QString::number(CurEntityNo);
}
} // namespace

// Shows its own error box. PAYSQLAddNew runs the same statement through FirstLong inside its steps
// instead, so that an error there reaches the frame.
qint32 MAXPAYNo() {
    return Module().Aggregate(
        MaxPayNoSql(), QStringLiteral("SQL MAXPAYNo Error"),
        ForEntityRows(QStringLiteral("PAY"), QStringLiteral("for Year:") + vb::Str(CurYear)));
}

// On entry payNo is the wanted number, or 0 or less for the next free one. On return it is the
// number under which the payee was stored, which may differ from the wanted one, or 0 when nothing
// was stored.
void PAYSQLAddNew(qint32& payNo, const QString& payName, const QString& payFor) {
    // Holds payNo by reference, so each trace line shows the number being tried at that moment,
    // also after the search or a restart has changed it.
    auto tail = [&] {
        return kTable + vb::Str(static_cast<long long>(CurEntityNo)) + vb::Str(payNo) + QLatin1Char(' ') +
               payName;
    };
    TransactionFrame frame;
    frame.table = kTable;
    frame.traceTail = tail;
    // A new attempt drops the number tried before and starts from the current largest.
    frame.restart = [&] { payNo = MAXPAYNo() + 1; };
    frame.giveUp = [&] {
        // Cleared before the words are built, so they carry 0 and not the number that was tried.
        payNo = 0;
        frame.KeyAnswerWords(kTable + vb::Str(static_cast<long long>(CurEntityNo)) + vb::Str(payNo));
    };
    frame.busyQuestion = [&](const db::DbError& e) {
        return BusyQuestionText(QStringLiteral("save new payee"), payNo, e,
                                QStringLiteral("Retry saving payee"));
    };
    frame.errorText = [&](const db::DbError& e) {
        return ErrorBoxText(QStringLiteral("SQL Insert Error"), e, ForPayee(payNo));
    };
    // The steps depend on their order: the first settles the number, the second fills the new row
    // with it and the third stores the row.
    frame.steps = {
        [&](db::Recordset&) {
            // No payee is ever numbered 0 (that is the answer of a reservation given up).
            // Its reads fail to the frame, whose one box with the books' own error ends the search.
            const auto highest = [] { return Module().FirstLong(MaxPayNoSql()); };
            bool first = true;
            if (payNo <= 0) {
                payNo = highest() + 1;
                first = false;
            }
            // If the wanted number is taken, the search jumps once behind the largest and then
            // goes up one by one. With 5 wanted but taken and 9 the largest, it tries 10, then 11.
            // When no number was wanted, the jump has already been made and each further try adds
            // 1.
            while (Module().Found(SelectText(PAYFieldName(2), kTable, PAYKeyWhere(CurEntityNo, payNo)))) {
                if (SQLLogOn()) SQLLog(0, QStringLiteral("Record Exist ") + tail());
                payNo = first ? highest() + 1 : payNo + 1;
                first = false;
            }
        },
        [&](db::Recordset& rs) {
            // Only the key and the two texts are set here; the other columns are not given a
            // value.
            TracedAddNew(rs, tail());
            rs.SetValue(PAYFieldName(4), static_cast<int>(CurEntityNo));
            rs.SetValue(PAYFieldName(2), payNo);
            rs.SetValue(PAYFieldName(1), payName);
            rs.SetValue(PAYFieldName(3), payFor);
        },
        [&](db::Recordset& rs) { TracedUpdate(rs, tail()); },
    };
    if (!RunTransactionFrame(frame)) payNo = 0;
}

// Starts a walk over the entity's payees by number, not in the order of the payee index. The
// caller keeps the recordset, calls PAYSQLRangeRead until found is 0 and then PAYSQLRangeClose.
void PAYSQLRangeOpen(RecordsetVar& rs, qint16& found) {
    short f = found;
    Module().RangeOpen(rs,
                       QStringLiteral("SELECT *  FROM Payee WHERE Entity_No = ") +
                           QString::number(CurEntityNo) + QStringLiteral(" ORDER BY Pay_No"),
                       f, QStringLiteral("SQL Payee Range Exist Error"));
    found = f;
}

void PAYSQLRangeRead(RecordsetVar& rs, qint32& payNo, QString& payName, QString& payFor, qint16& payeePayor,
                     qint16& md, qint16& howOften, qint16& howOftenNo, qint16& dueDate, qint16& setNo,
                     qint16& found) {
    short f = 0;
    if (!Module().RangeAtRow(rs, f)) {
        // At the end only found is set; the other parameters keep the values of the last payee
        // read.
        found = 0;
        return;
    }
    found = -1;
    payNo = SQLGetLong(PAYFieldName(2), rs);
    ReadRow(rs, payName, payFor, payeePayor, howOften, howOftenNo, dueDate, setNo, md);
    // The move comes after the row was read, so the next call meets the next row or the end.
    Module().RangeAdvance(rs);
}

void PAYSQLRangeClose(RecordsetVar& rs) {
    Module().RangeClose(rs);
}

RowWrite PAYSQLUpdateAddressNo(qint32 payNo, qint32 readAddressNo, qint32 addressNo) {
    // The image is built from the link the caller read earlier, without a new query, so the write
    // is checked against that link and not against whatever is stored by now.
    RowImage read;
    read.table = QStringLiteral("Payee");
    read.key = {{QStringLiteral("Entity_No"), qint64(CurEntityNo)}, {QStringLiteral("Pay_No"), payNo}};
    // A negative number counts as no address, as 0 does; PAYSQLReadAddressed looks only for
    // numbers above 0.
    read.values = {{QStringLiteral("Address_No"), std::max<qint32>(readAddressNo, 0)}};
    read.links = {QStringLiteral("Address_No")};
    read.found = true;
    return WriteChangedColumns(read, {{QStringLiteral("Address_No"), std::max<qint32>(addressNo, 0)}});
}

bool PAYSQLReadAddressNo(qint32 payNo, qint32& addressNo) {
    // Read inside the caller's unit of work: a failure is thrown to the unit, which rolls back.
    addressNo = 0;
    // A locking read: a plain one would see the unit's snapshot, not a link committed since.
    const auto result = SQLConn().RunCached(
        LockingRead(QStringLiteral("SELECT Address_No FROM Payee WHERE Entity_No = ? AND Pay_No = ?"), ReadLock::Update),
        {QVariant::fromValue<qint64>(CurEntityNo), payNo});
    // False means that there is no such payee. A payee without an address gives true with
    // addressNo 0.
    if (result.rows.empty()) return false;
    const QVariant& v = result.rows.front()[0];
    addressNo = v.isNull() ? 0 : qint32(v.toLongLong());
    return true;
}

void PAYSQLReadAddressed(std::vector<qint32>& addressList, std::vector<qint32>& payeeList) {
    // Gives the address number and payee number of each payee of the entity that has an address.
    ReadList(QStringLiteral("SELECT *  FROM Payee WHERE Address_No > 0 AND Entity_No = ") +
                 QString::number(CurEntityNo),
             addressList, PAYFieldName(5), payeeList, QStringLiteral("for all payees for  all Addresses"));
}

// Counts over all entities, since the query names no entity: an address unused in the current one
// may still serve a payee of another.
qint32 PAYSQLCountForAddress(qint32 addressNo) {
    return Module().Count(QStringLiteral("SELECT Address_No FROM Payee WHERE Address_No = ") +
                              QString::number(addressNo),
                          QStringLiteral("SQL Read Error"),
                          QStringLiteral("for all payees used for Address:") + vb::Str(addressNo));
}

// Payee numbers are unique only within an entity, so each entry of payeeList needs the entity
// number at the same place in entityList to identify the payee.
void PAYSQLListForAddress(qint32 addressNo, std::vector<qint16>& entityList, std::vector<qint32>& payeeList) {
    ReadList(QStringLiteral("SELECT *  FROM Payee WHERE Address_No = ") + QString::number(addressNo),
             entityList, PAYFieldName(4), payeeList,
             QStringLiteral("for all payees for Address No") + vb::Str(addressNo));
}

void PAYSQLReadNameInEntity(qint32 payNo, qint16 entityNo, QString& payName, QString& payFor) {
    TableModule& m = Module();
    const TableModule::ReadScope reading(m);
    // Uses the entity passed in, so a payee of another entity can be named without switching
    // CurEntityNo.
    m.Query(SelectText(QStringLiteral("*"), kTable, PAYKeyWhere(entityNo, payNo)));
    payName = SQLGetText(PAYFieldName(1), m.Rs());
    payFor = SQLGetText(PAYFieldName(3), m.Rs());
}

namespace {
// Counting in a subquery gives one row for the payee whether it is listed or not, with 0 when it
// is not. Index_No > 0 keeps the count row from passing for an entry when the payee's number
// equals the count.
const QString kReadListed = QStringLiteral(
    "SELECT p.Pay_Name, (SELECT COUNT(*) FROM PayeeIdx i WHERE i.Entity_No = p.Entity_No AND "
    "i.Pay_No = p.Pay_No AND i.Index_No > 0) FROM Payee p WHERE p.Entity_No = ? AND p.Pay_No = ?");
} // namespace

bool PAYSQLReadListedLocked(qint32 payNo, QString& payName, bool& listed) {
    // The plain read reports a failure by returning false. The MariaDB path below always returns
    // true and leaves errors to the caller's unit, so a caller has to handle both.
    if (SQLConn().GetEngine() != db::Engine::MariaDB) return PAYSQLReadListed(payNo, payName, listed);
    // The lock takes the payee's row only (the index is read as the unit sees it).
    static const QString sql = kReadListed + QStringLiteral(" FOR UPDATE");
    const auto result = SQLConn().RunCached(sql, {QVariant::fromValue<qint64>(CurEntityNo), payNo});
    payName = result.rows.empty() ? QString() : result.rows.front()[0].toString();
    listed = !result.rows.empty() && result.rows.front()[1].toLongLong() > 0;
    return true;
}

void PAYSQLReadAllNames(qint16 entityNo,
                        const std::function<void(qint32 payNo, const QString& payName, const QString& payFor)>& each) {
    // A recordset of its own, not the module's shared one, is held open while the callback runs
    // for each row. The query sets no order, so the callback must not rely on one.
    RecordsetVar rs;
    bool found = false;
    Module().RangeOpen(rs,
                       SelectText(PAYFieldName(1) + QStringLiteral(", ") + PAYFieldName(2) + QStringLiteral(", ") +
                                      PAYFieldName(3),
                                  kTable,
                                  QStringLiteral("Entity_No = ") + QString::number(entityNo)),
                       found, QStringLiteral("SQL Payee Names Error"));
    if (found && rs && rs->IsOpen())
        for (; !rs->Eof(); rs->MoveNext())
            each(SQLGetLong(PAYFieldName(2), rs), SQLGetText(PAYFieldName(1), rs), SQLGetText(PAYFieldName(3), rs));
    CloseTableRS(kTable, rs);
}

bool PAYSQLReadListed(qint32 payNo, QString& payName, bool& listed) {
    // One statement: the name and whether the payee index lists it (a kept statement, as
    // posting asks it for each payee of a batch).
    static const QString sql = kReadListed;
    db::Connection::CachedResult result;
    long errorNumber = 0;
    // Cleared before the query, so that a failed read does not leave the values of the payee asked
    // for before.
    payName.clear();
    listed = false;
    if (!SQLQueryKept(sql, {QVariant::fromValue<qint64>(CurEntityNo), payNo}, result, errorNumber, false))
        return false;
    // A payee that does not exist still gives true, with an empty name and not listed; false is
    // kept for a read that failed.
    if (result.rows.empty()) return true;
    payName = result.rows.front()[0].toString();
    listed = result.rows.front()[1].toLongLong() > 0;
    return true;
}

} // namespace mv
