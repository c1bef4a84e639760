/*
 * Exercises the program's SQL layer end to end, from settings and connecting through text
 * building, queries and field readers to transaction frames, error boxes and the trace log. A
 * typical case writes the settings file or seeds Entity rows, queues the box answers a scripted
 * prompter will give, calls the program's functions, then checks results, box texts and what a
 * separate connection finds stored. Many functions under test share one program connection and the
 * settings behind it, so cases that change the settings call ResetSQLConnection where a fresh
 * start is needed. Message boxes, waits and program end are replaced by test doubles, which lets
 * retry loops and fatal paths run without a user or real delays.
 */
#include "data/core/entity_table.h"
#include "data/core/field_readers.h"
#include "data/core/file_error_report.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "data/core/table_module.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "shell/base64.h"
#include "shell/globals.h"
#include "shell/program_end.h"
#include "support/core_db.h"
#include "support/file_locks.h"
#include "support/planted_link.h"
#include "support/scripted.h"

#include "platform/db/connect_string.h"
#include "platform/db/recordset.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mv;
using testsupport::CoreDbTest;

// The fixture adds nothing of its own; the engine parameter, the database and the settings helpers
// come from the base. Cases that hold for one engine only test Engine() and skip themselves.
class SqlCore : public CoreDbTest {};

TEST_P(SqlCore, LiteralsRoundTripWithApostrophesAndBackslashes) {
    Exec("INSERT INTO Entity (Entity_No) VALUES (1)");
    RecordsetVar rs;
    // The tail is chosen to break weak quoting. If only the apostrophe were doubled, a server that
    // treats backslash as an escape would read \' as a quoted apostrophe and the next apostrophe
    // as the end of the literal, leaving "; --" to run as SQL.
    const QString tricky = "O'Neil \\ C:\\path\\'; --";
    OpenTableRS("Entity", rs);
    ASSERT_TRUE(
        SQLQuery("UPDATE Entity SET " + SQLSetText("Entity_Name", tricky) + " WHERE Entity_No = 1", rs));
    CloseTableRS("Entity", rs);
    OpenTableRead("Entity", rs);
    ASSERT_TRUE(SQLQuery("SELECT * FROM Entity WHERE Entity_No = 1", rs));
    EXPECT_EQ(SQLGetText("Entity_Name", rs), tricky);
    CloseTableRS("Entity", rs);
}

// MNT is first inserted as an empty string and then updated, so the NULL found at the end can only
// come from SQLSetText. Entity_Name is left alone and shows that SQLQuote("") stores a real empty
// string.
TEST_P(SqlCore, EmptyTextIsNullInSetListsAndEmptyInValueLists) {
    RecordsetVar rs;
    OpenTableRS("Entity", rs);
    ASSERT_TRUE(SQLQuery(
        InsertText("Entity", {"Entity_No", "Entity_Name", "MNT"}, {"'1'", SQLQuote(""), SQLQuote("")}), rs));
    ASSERT_TRUE(SQLQuery("UPDATE Entity SET " + SQLSetText("MNT", "") + " WHERE Entity_No = 1", rs));
    CloseTableRS("Entity", rs);
    // The check uses a plain recordset on its own connection, because SQLGetText gives "" where no
    // value is stored and could not tell NULL from empty text.
    auto conn = Database().OpenConnection();
    db::Recordset check(*conn);
    check.Open("SELECT Entity_Name, MNT FROM Entity WHERE Entity_No = 1");
    EXPECT_FALSE(check.IsNull("Entity_Name"));
    EXPECT_EQ(check.Value("Entity_Name").toString(), "");
    EXPECT_TRUE(check.IsNull("MNT"));
}

TEST_P(SqlCore, ReadersGiveEmptyValuesAndNoDateBefore1900) {
    Exec("INSERT INTO Entity (Entity_No, User_Amt0, User_Amt1, Last_Accessed, Last_Eval_Date, Deleted_Date) "
         "VALUES (1, 0.125, 0.375, '1900-01-01', '1900-01-02', '1801-01-01')");
    RecordsetVar rs;
    OpenTableRead("Entity", rs);
    ASSERT_TRUE(SQLQuery("SELECT * FROM Entity WHERE Entity_No = 1", rs));
    // Both amounts are exact in binary and fall on half a cent, so they show the rounding rule:
    // 12.5 goes to 12 and 37.5 goes to 38, each to the even neighbour.
    EXPECT_EQ(CentsFromDollars(SQLGetDouble("User_Amt0", rs)), 12);
    EXPECT_EQ(CentsFromDollars(SQLGetDouble("User_Amt1", rs)), 38);
    // The cut-off includes 1900-01-01 itself: it reads as no date in both the packed and the
    // serial form, while the next day is kept. Serial days count from 1899-12-30, so 1900-01-02 is
    // 3.0.
    EXPECT_EQ(SQLGetPackedDate("Last_Accessed", rs), 0);
    EXPECT_EQ(SQLGetDate("Last_Accessed", rs), 0.0);
    EXPECT_NE(SQLGetPackedDate("Last_Eval_Date", rs), 0);
    EXPECT_EQ(SQLGetDate("Last_Eval_Date", rs), 3.0);
    EXPECT_EQ(SQLGetPackedDate("Deleted_Date", rs), 0);
    // The insert gave no value for Spouse or Status, and the readers turn that into "" and 0
    // instead of reporting it.
    EXPECT_EQ(SQLGetText("Spouse", rs), "");
    EXPECT_EQ(SQLGetLong("Status", rs), 0);
    CloseTableRS("Entity", rs);

    // No rows: the testing readers give empty values silently; the value readers report.
    OpenTableRead("Entity", rs);
    ASSERT_TRUE(SQLQuery("SELECT * FROM Entity WHERE Entity_No = 99", rs));
    EXPECT_EQ(SQLGetText("Entity_Name", rs), "");
    EXPECT_EQ(SQLGetDouble("User_Amt0", rs), 0);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbIgnore);
    // Unlike SQLGetDouble on the same empty result, SQLGetValue shows a box with the "no current
    // record" error 3021 and the field's name. Once Ignore is answered the caller still gets a
    // value that converts to 0.
    EXPECT_EQ(SQLGetValue("User_Amt0", rs).toInt(), 0);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("SQL Error 3021\r\n"));
    EXPECT_TRUE(prompter.LastBox().prompt.endsWith("\r\nfor number field: User_Amt0"));
    prompter.Answer(vb::vbOK);
    // A missing field name is reported even by a reader that stays silent about missing rows.
    EXPECT_EQ(SQLGetText("", rs), "");
    EXPECT_EQ(prompter.LastBox().prompt, "No SQL index for field");
    CloseTableRS("Entity", rs);
}

TEST_P(SqlCore, QueryErrorsAndEmptyText) {
    testsupport::ScopedPrompter prompter;
    RecordsetVar rs;
    OpenTableRead("Entity", rs);
    prompter.Answer(vb::vbOK);
    // Blanks alone count as an empty statement, so the call fails with its own message and not
    // with an error from the database.
    EXPECT_FALSE(SQLQuery("   ", rs));
    EXPECT_EQ(prompter.LastBox().prompt, "SQL string was empty");
    // Abort makes SQLQuery give up and return false, with the error number left in err. The box
    // shows the statement with a closing semicolon that the caller did not write.
    prompter.Answer(vb::vbAbort);
    long err = 0;
    EXPECT_FALSE(SQLQuery("SELECT * FROM NoSuchTable", rs, err, false));
    EXPECT_NE(err, 0);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("SQL Query Error"));
    EXPECT_TRUE(prompter.LastBox().prompt.endsWith("\r\n\r\nSELECT * FROM NoSuchTable;"));
    EXPECT_EQ(prompter.LastBox().buttonsCode(), vb::vbAbortRetryIgnore);
    // A long statement (a statement file's text in it) shows only its head.
    prompter.Answer(vb::vbAbort);
    const QString longText = "INSERT INTO NoSuchTable (Name) VALUES ('" + QString(5000, 'n') + "')";
    EXPECT_FALSE(SQLQuery(longText, rs, err, false));
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("SQL Query Error"));
    EXPECT_TRUE(prompter.LastBox().prompt.contains("\r\n\r\nINSERT INTO NoSuchTable (Name) VALUES ('nnn"));
    EXPECT_TRUE(prompter.LastBox().prompt.endsWith("..."));
    // The statement alone is over 5000 characters, so a limit of 1000 on the whole box proves that
    // the text was cut and not merely followed by dots.
    EXPECT_LT(prompter.LastBox().prompt.size(), 1000);
    // Quiet: no box, but the caller still learns it failed.
    EXPECT_FALSE(SQLQuery("SELECT * FROM NoSuchTable", rs, err, true));
    CloseTableRS("Entity", rs);
}

TEST_P(SqlCore, LockedDatabaseRetriesThenAsks) {
    testsupport::ProgramWaitsForNoLock();
    Exec("INSERT INTO Entity (Entity_No, Entity_Name) VALUES (1, 'a')");
    WriteSettings("SQLLogON=1\r\nSQLLogFile=" + ProgramFolder() + "/trace.log\r\n");
    auto holder = Database().OpenConnection();
    holder->BeginTrans();
    // The update is left uncommitted, so this connection keeps the lock that the program's own
    // update of the same row runs into.
    holder->Execute("UPDATE Entity SET Entity_Name = 'held' WHERE Entity_No = 1");

    vb::FakeClock clock;
    testsupport::ScopedPrompter prompter;
    // No is the answer to the busy question that comes after the automatic retries; Yes would
    // start them again.
    prompter.Answer(vb::vbNo);
    RecordsetVar rs;
    OpenTableRS("Entity", rs);
    long err = 0;
    EXPECT_FALSE(SQLQuery("UPDATE Entity SET Entity_Name = 'mine' WHERE Entity_No = 1", rs, err, false));
    EXPECT_EQ(err, db::errProviderFailure);
    // The program pauses for 1, 2 and then 3 before it asks, and the fake clock records these
    // waits instead of spending them. The single box shows that the user is not disturbed during
    // the automatic retries.
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Database is currently busy.\r\n Error-2147467259\r\n"));
    EXPECT_TRUE(prompter.LastBox().prompt.endsWith("\r\n\r\nRetry? "));
    EXPECT_EQ(prompter.LastBox().buttonsCode(), vb::vbYesNo);
    CloseTableRS("Entity", rs);
    // The lock is given up only after the program has stopped trying, so none of its attempts
    // could have succeeded.
    holder->RollbackTrans();

    // The trace file keeps the case of its name.
    EXPECT_FALSE(QFile::exists(ProgramFolder() + "/TRACE.LOG"));
    QFile trace(ProgramFolder() + "/trace.log");
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(trace.readAll());
    // Each retry leaves a numbered line in the trace and giving up leaves an "Abort" line, so the
    // log tells a wait that ended well from one that was abandoned.
    EXPECT_TRUE(text.contains(", Locktype= 0,  1 Retry SQL Query UPDATE Entity"));
    EXPECT_TRUE(text.contains(", Locktype= 0,  3 Retry SQL Query UPDATE Entity"));
    EXPECT_TRUE(text.contains(", Locktype= 0, Abort Retry SQL Query UPDATE Entity"));
    EXPECT_TRUE(text.contains(", Locktype= 3, OpenTable: Entity CursorLocation= 2"));
    EXPECT_TRUE(text.contains("OpenConnection: "));
    EXPECT_FALSE(text.contains("PWD=maravel")) << "password leaked into the trace";
    // The trace holds statement text with the user's data in it, so neither the group nor others
    // may read the file.
    EXPECT_EQ(QFileInfo(trace).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST_P(SqlCore, SettingsWithoutConnectShowTheSampleAndEnd) {
    // The two flags decide whether the settings get a Connect line and a DBType line; here only
    // the type is written.
    WriteSettings(QString(), false, true);
    testsupport::ScopedPrompter prompter;
    // The catcher turns the end of the program into a ProgramEnded exception. Without it the fatal
    // path could not be checked from inside the test process.
    testsupport::EndProgramCatcher end;
    prompter.Answer(vb::vbOK);
    EXPECT_THROW(CheckConnection(), ProgramEnded);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith(
        "No Connect string\r\n\r\nPlease reinstall or set SQL connection string in "));
    EXPECT_TRUE(
        prompter.LastBox().prompt.contains("connect=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=qm001.mdb"));
    EXPECT_EQ(prompter.LastBox().icon(), vb::MsgIcon::Critical);
}

TEST_P(SqlCore, AMissingSettingsFileIsNamedWithThisSystemsSeparator) {
    QFile::remove(ProgramFolder() + "/qmsql.ini");
    // The connection state is dropped after the file is removed, so CheckConnection has to look
    // for the settings file again.
    ResetSQLConnection();
    testsupport::ScopedPrompter prompter;
    testsupport::EndProgramCatcher end;
    prompter.Answer(vb::vbOK);
    EXPECT_THROW(CheckConnection(), ProgramEnded);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "Unable to find file " + ProgramFolder() + "/qmsql.ini");
}

TEST_P(SqlCore, SettingsWithoutTypeWarnOnceAndActAsAccess) {
    if (Engine() == db::Engine::MariaDB) GTEST_SKIP() << "without a type the file database is assumed";
    WriteSettings(QString(), true, false);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    CheckConnection();
    EXPECT_TRUE(SQLConnected());
    EXPECT_EQ(GetDBType(), "ACCESS");
    // The second call is there for the box count below: the type assumed by the first call is
    // kept, and the warning is not repeated.
    EXPECT_EQ(GetDBType(), "ACCESS");
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("No DBType string\r\n\r\n"));
    EXPECT_TRUE(prompter.LastBox().prompt.endsWith("dbtype=access\r\n\r\nAssuming ACCESS"));
}

TEST_P(SqlCore, CannotConnectOffersRetryWithTheFileReadAgain) {
    const QString good = Database().ConnectString();
    // Each engine gets a target that cannot answer. For SQLite it is a file that does not exist;
    // for a server the port gets an extra leading digit, so 3306 would become 13306.
    const QString bad = Engine() == db::Engine::SQLite ? "Data Source=" + ProgramFolder() + "/missing.db"
                                                       : QString(good).replace("Port=", "Port=1");
    {
        QFile f(ProgramFolder() + "/qmsql.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The added password has a value found nowhere else, so the later check on the box text
        // can show that passwords are hidden there.
        f.write(("[SQL]\r\nConnect=" + bad + ";PWD=secret1\r\nDBType=" + DBTypeText() + "\r\n").toUtf8());
    }
    testsupport::ScopedPrompter prompter;
    // Wraps the scripted prompter and repairs the settings while the box is open, as a user would
    // before pressing Retry. The connect can then succeed only if Retry reads the file again
    // instead of reusing the string that failed.
    struct Fixer : vb::Prompter {
        testsupport::ScopedPrompter* inner;
        std::function<void()> fix;
        int ShowMessage(const vb::MessageBoxRequest& box) override {
            fix();
            return inner->ShowMessage(box);
        }
        std::optional<QString> ShowInput(const vb::InputBoxRequest& box) override {
            return inner->ShowInput(box);
        }
    } fixer;
    fixer.inner = &prompter;
    fixer.fix = [&] { WriteSettings(); };
    vb::SetPrompter(&fixer);
    prompter.Answer(vb::vbRetry);
    CheckConnection();
    // The scripted prompter must be put back before this scope ends: fixer is a local object that
    // is destroyed before prompter, and the program would be left with a pointer to it.
    vb::SetPrompter(&prompter);
    EXPECT_TRUE(SQLConnected());
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const auto& box = prompter.LastBox();
    EXPECT_EQ(box.title, "Connection Error");
    EXPECT_TRUE(box.prompt.startsWith("Cannot connect to the database server using connection string: \r\n"));
    EXPECT_FALSE(box.prompt.contains("secret1"));
    EXPECT_EQ(box.defaultAnswer(), vb::vbRetry);
}

TEST_P(SqlCore, EntityRowFillsTheSlots) {
    // The backslashes between the question marks keep the compiler from seeing two question marks
    // followed by an apostrophe, which older C++ standards replace as a trigraph. The stored text
    // is four plain question marks.
    Exec("INSERT INTO Entity (Entity_No, Entity_Name, Entity_Type, Calendar, Active_Month, Start_Month, "
         "End_Month, "
         "Entity_Password, Time_Log, Journal, Opt_Closed_Months, Transfer_Clr_ActNo, Rpt_Opt_IS_PercentNo, "
         "Rpt_Opt_BS_PercentNo, Rpt_Opt_Inv, Opt_Act_Name, Rpt_Opt_ZKRPercentNo, User_Amt3) VALUES "
         "(3, 'Smith Family', 2, 'AprMayJunJulAugSepOctNovDecJanFebMar2026', 4, 14, 3, '?\?\?\?', 'x', 17, "
         "255, "
         "1234, -5, -1, 0, 1, 9, 2.5)");
    EntityRow row;
    SettingsArray settingSlots{};
    std::array<double, 11> amounts{};
    USRSQLRead(3, row, settingSlots, amounts, true);
    EXPECT_EQ(row.name, "Smith Family");
    EXPECT_EQ(row.type, 2);
    EXPECT_EQ(row.activeMonth, 4);
    EXPECT_EQ(row.startMonth, 1) << "14 is no month";
    // The stored text comes back with two blanks added, not padded to a fixed width: "x" becomes
    // three characters here, and a missing row gives just two blanks.
    EXPECT_EQ(row.timeLog, "x  ");
    // A stored password of question marks reads as the same packed value that a missing row gives,
    // so callers see both as one state.
    EXPECT_EQ(row.password, PackPW("________"));
    // The journal number is not part of the row or the slots; USRSQLRead puts it in a global, so
    // reading another entity replaces it.
    EXPECT_EQ(EntityJournalNo, 17);
    EXPECT_EQ(settingSlots[112], -1);
    // 1234 and 9 each occur once among the inserted values, so slots 41 and 104 show which column
    // fed them: Transfer_Clr_ActNo and Rpt_Opt_ZKRPercentNo. Slot 37 proves less, since it is 1
    // without a row too.
    EXPECT_EQ(settingSlots[41], 1234);
    EXPECT_EQ(settingSlots[111], 1);
    EXPECT_EQ(settingSlots[110], 1);
    EXPECT_EQ(settingSlots[37], 1);
    EXPECT_EQ(settingSlots[96], 1);
    EXPECT_EQ(settingSlots[104], 9);
    EXPECT_DOUBLE_EQ(amounts[3], 2.5);
    EXPECT_EQ(USRSQLReadName(3), "Smith Family");
    EXPECT_EQ(USRSQLReadName(4), "");
}

TEST_P(SqlCore, MissingEntityRowGivesDefaults) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    EntityRow row;
    SettingsArray settingSlots{};
    std::array<double, 11> amounts{};
    // Zero is set first so that the 1 expected below must come from this read and cannot be left
    // over from an earlier case.
    EntityJournalNo = 0;
    USRSQLRead(5, row, settingSlots, amounts, true);
    EXPECT_EQ(prompter.LastBox().prompt, "No Entity Record for Entity#= 5");
    EXPECT_EQ(row.name, "");
    EXPECT_EQ(row.calendar, "");
    EXPECT_EQ(settingSlots[37], 1);
    EXPECT_EQ(settingSlots[41], 0);
    EXPECT_EQ(EntityJournalNo, 1);
    // All three months fall back to 1 and not 0, so code that uses them as month numbers gets a
    // valid one even without a row.
    EXPECT_EQ(row.activeMonth, 1);
    EXPECT_EQ(row.startMonth, 1);
    EXPECT_EQ(row.endMonth, 1);
    EXPECT_EQ(row.timeLog, "  ");
    EXPECT_EQ(row.password, PackPW("________"));
}

TEST_P(SqlCore, EntityFieldNames) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    // An index the function does not know gives a box and an empty name, not a crash or a
    // neighbouring field's name.
    EXPECT_EQ(USRFieldName(25), "");
    EXPECT_EQ(prompter.Boxes()[0].prompt, "invalid Index 25 for USRFieldName$()");
}

TEST_P(SqlCore, TableModuleFamilies) {
    Exec("INSERT INTO Entity (Entity_No, Entity_Name) VALUES (1, 'a')");
    Exec("INSERT INTO Entity (Entity_No, Entity_Name) VALUES (2, 'b')");
    TableModule module("Entity", USRFieldName);
    EXPECT_TRUE(
        module.Exists(SelectText("Entity_No", "Entity", "Entity_No = 1"), "SQL Record Exist Error", "x"));
    EXPECT_FALSE(
        module.Exists(SelectText("Entity_No", "Entity", "Entity_No = 9"), "SQL Record Exist Error", "x"));
    EXPECT_EQ(module.Aggregate("SELECT MAX(Entity_No)  FROM Entity", "SQL MAX Error", "x"), 2);
    // MAX over no rows is NULL in SQL, and Aggregate turns it into 0. A caller therefore cannot
    // tell an empty range from one whose highest value is 0.
    EXPECT_EQ(
        module.Aggregate("SELECT MAX(Entity_No)  FROM Entity WHERE Entity_No > 5", "SQL MAX Error", "x"), 0);
    EXPECT_EQ(module.Aggregate("SELECT COUNT(*)  FROM Entity", "SQL Count Error", "x"), 2);
    RecordsetVar scan;
    short found = 0;
    // A range scan keeps its state in the caller's recordset and flag. RangeOpen sets the flag to
    // -1 when there is a row, RangeAtRow clears it to 0 once the rows run out, and RangeAdvance
    // has to be called in each pass or the loop would stay on one row.
    module.RangeOpen(scan, "SELECT *  FROM Entity WHERE Entity_No > 0 ORDER BY Entity_No", found,
                     "SQL Range Error");
    EXPECT_EQ(found, -1);
    QStringList names;
    while (module.RangeAtRow(scan, found)) {
        names << SQLGetNumberText("Entity_Name", scan);
        module.RangeAdvance(scan);
    }
    EXPECT_EQ(found, 0);
    EXPECT_EQ(names, (QStringList{"a", "b"}));
    module.RangeClose(scan);
    // RangeClose also empties the caller's variable, so a finished scan cannot be read by mistake.
    EXPECT_FALSE(scan);

    // Reading the caller's current row: a copy at the caller's position.
    db::Recordset caller(SQLConn(), db::lockReadOnly);
    caller.Open("SELECT * FROM Entity ORDER BY Entity_No");
    // Moving to the second row matters: a copy that started at the beginning would give "a" and
    // not "b".
    caller.MoveNext();
    module.UseCallerRow(caller);
    EXPECT_EQ(SQLGetText("Entity_Name", module.Rs()), "b");
    EXPECT_EQ(module.Rs()->GetLockType(), db::lockReadOnly);
}

TEST_P(SqlCore, TransactionFrameRetriesBusyThenRollsBack) {
    Exec("INSERT INTO Entity (Entity_No, Entity_Name) VALUES (1, 'a')");
    vb::FakeClock clock;
    testsupport::ScopedPrompter prompter;
    int attempts = 0;
    int restarts = 0;
    TransactionFrame frame;
    frame.table = "Entity";
    frame.restart = [&] { ++restarts; };
    frame.busyQuestion = [](const db::DbError&) { return QString("busy?"); };
    // The step changes the row before it throws, so every attempt leaves something to undo. The
    // error is the busy kind, which the frame retries by itself before it asks.
    frame.steps.push_back([&](db::Recordset&) {
        SQLConn().Execute("UPDATE Entity SET Entity_Name = 'partial' WHERE Entity_No = 1");
        ++attempts;
        throw db::DbError(db::errProviderFailure, "Could not update; currently locked");
    });
    prompter.Answer(vb::vbNo);
    EXPECT_FALSE(RunTransactionFrame(frame));
    // Four attempts are the first one plus three retries, with a wait and a restart call before
    // each retry. Restart is where a caller resets whatever its steps have built up, since the
    // steps run again from the first.
    EXPECT_EQ(attempts, 4);
    EXPECT_EQ(restarts, 3);
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(SQLConn().InTransaction());

    // Any other error: Abort rolls the whole transaction back.
    TransactionFrame other;
    other.table = "Entity";
    other.steps.push_back([](db::Recordset&) {
        SQLConn().Execute("UPDATE Entity SET Entity_Name = 'half' WHERE Entity_No = 1");
    });
    other.steps.push_back([](db::Recordset&) { throw db::DbError(db::errCommandFailed, "broken"); });
    // Ignore does not let the frame carry on past the failed step: it returns false and the first
    // step's "half" is undone with the rest.
    prompter.Answer(vb::vbIgnore);
    EXPECT_FALSE(RunTransactionFrame(other));
    EXPECT_FALSE(SQLConn().InTransaction());
    // Another connection sees committed data only, so finding "a" proves that neither "partial"
    // nor "half" was kept.
    auto conn = Database().OpenConnection();
    db::Recordset check(*conn);
    check.Open("SELECT Entity_Name FROM Entity WHERE Entity_No = 1");
    EXPECT_EQ(check.Value("Entity_Name").toString(), "a");

    TransactionFrame good;
    good.table = "Entity";
    good.steps.push_back([](db::Recordset&) {
        SQLConn().Execute("UPDATE Entity SET Entity_Name = 'done' WHERE Entity_No = 1");
    });
    EXPECT_TRUE(RunTransactionFrame(good));
    // The recordset holds the result of its earlier query, so it has to be closed and opened again
    // to see what the good frame committed.
    check.Close();
    check.Open("SELECT Entity_Name FROM Entity WHERE Entity_No = 1");
    EXPECT_EQ(check.Value("Entity_Name").toString(), "done");
}

// A frame inside an enclosing unit (a new account inside a Post) whose step fails after the
// server undid the whole unit without the connection being told (its savepoints gone with it):
// the rollback to the savepoint finds none, and the unit is lost. The frame ends there, with no
// box and no second attempt: nothing runs on outside a transaction, and the owner's rollback
// leaves neither the unit's change nor the frame's row.
TEST_P(SqlCore, AFrameWhoseSavepointTheServerNoLongerHoldsEndsWithItsUnit) {
    Exec("INSERT INTO Entity (Entity_No, Entity_Name) VALUES (1, 'a')");
    vb::FakeClock clock;
    testsupport::ScopedPrompter prompter;
    // The connection must exist before SQLConn() is used to open the enclosing unit.
    CheckConnection();
    // With an enclosing unit open, the frame works within it under a savepoint instead of starting
    // a transaction of its own. A failed frame would normally undo its own part and leave the unit
    // alive.
    SQLConn().BeginEnclosingTrans();
    SQLConn().Execute("UPDATE Entity SET Entity_Name = 'unit' WHERE Entity_No = 1");
    int attempts = 0;
    TransactionFrame frame;
    frame.table = "Entity";
    frame.busyQuestion = [](const db::DbError&) { return QString("busy?"); };
    frame.errorText = [](const db::DbError& e) { return e.Description(); };
    frame.steps.push_back([&](db::Recordset&) {
        ++attempts;
        SQLConn().Execute("INSERT INTO Entity (Entity_No, Entity_Name) VALUES (5, 'lot')");
        // A second run would succeed and leave row 5 behind outside any transaction, so a wrong
        // retry would show up in both the attempt count and the row count.
        if (attempts > 1) return;
        // The rollback is sent as plain SQL text, so the server drops the unit and its savepoints
        // while the connection object still believes both are there.
        SQLConn().Execute("ROLLBACK");
        throw db::DbError(db::errProviderFailure, "Could not update; currently locked");
    });
    EXPECT_FALSE(RunTransactionFrame(frame));
    EXPECT_EQ(attempts, 1) << "the step ran again outside the unit";
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    EXPECT_TRUE(SQLConn().EnclosingUnitLost());
    // The lost state stays set until the owner ends the unit. Only after this call is the
    // connection fit for new work.
    SQLConn().RollbackEnclosingTrans();
    EXPECT_FALSE(SQLConn().UnitLost());
    auto conn = Database().OpenConnection();
    db::Recordset check(*conn);
    check.Open("SELECT COUNT(*) FROM Entity WHERE Entity_No = 5");
    EXPECT_EQ(check.Value(0).toInt(), 0);
    check.Close();
    check.Open("SELECT Entity_Name FROM Entity WHERE Entity_No = 1");
    EXPECT_EQ(check.Value(0).toString(), "a");
}

TEST_P(SqlCore, QuotedTableNames) {
    const bool mysql = Engine() == db::Engine::MariaDB;
    // The .mdb ending is dropped from the database name, and an empty database name leaves just
    // the table, with no leading dot.
    EXPECT_EQ(SQLTableName("Books.mdb", "Accounts"), mysql ? "`Books`.`Accounts`" : "[Books].[Accounts]");
    EXPECT_EQ(SQLTableName("", "Accounts"), mysql ? "`Accounts`" : "[Accounts]");
    // The closing quote character is what could end a name early. With backticks it is doubled, so
    // x`y] becomes `x``y]`; with brackets the ] is dropped, and the backtick needs no treatment.
    EXPECT_EQ(SQLTableName("x`y]", "T"), mysql ? "`x``y]`.`T`" : "[x`y].[T]");
}

TEST_P(SqlCore, DatabasePasswordOnlyWhereTheTypeTakesIt) {
    WriteSettings("DBPassword=local-secret\r\n");
    const QString plain = GetConnectString(false, false);
    EXPECT_EQ(GetConnectString(false, true), plain) << "servers and SQLite files take no database password";
    ResetSQLConnection();
    // Leaving out the type makes the program assume ACCESS, the type that does take a database
    // password. That also brings up the warning box, which is why an answer is queued.
    WriteSettings("DBPassword=local-secret\r\n", true, false);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    EXPECT_EQ(GetConnectString(false, true), plain + ";Jet OLEDB:Database Password=local-secret");
    ResetSQLConnection();
    WriteSettings();
    EXPECT_EQ(DatabasePassword(), "7QwrT#)=keLp*u~XZbaf");
}

TEST_P(SqlCore, JetFileGetsAClearMessage) {
    if (Engine() == db::Engine::MariaDB) GTEST_SKIP() << "file databases only";
    QFile jet(ProgramFolder() + "/books.mdb");
    ASSERT_TRUE(jet.open(QIODevice::WriteOnly));
    // The length is given because the header starts with a zero byte, and a plain C string would
    // end there. It counts 4 leading bytes and the 15 characters of the name, and the zeros after
    // it make the file 2019 bytes long.
    jet.write(QByteArray("\x00\x01\x00\x00Standard Jet DB", 19) + QByteArray(2000, '\0'));
    jet.close();
    QFile f(ProgramFolder() + "/qmsql.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The path is relative, and the file was written to the program folder, so the message also
    // depends on the name being resolved against that folder.
    f.write("[SQL]\r\nConnect=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=books.mdb\r\nDBType=ACCESS\r\n");
    f.close();
    testsupport::ScopedPrompter prompter;
    testsupport::EndProgramCatcher end;
    prompter.Answer(vb::vbOK);
    EXPECT_THROW(CheckConnection(), ProgramEnded);
    EXPECT_TRUE(prompter.LastBox().prompt.contains("is an Access (Jet) file, which cannot be opened here."));
}

// The program's connect leaves the record locks another connection of this process holds on the
// file database (the suite's, or a window's own): closing any descriptor of the file would give
// them up, and another user's copy ending its last connection would then delete the log under it.
TEST_P(SqlCore, ConnectingLeavesTheProcesssOtherLocksOnTheFile) {
    if (Engine() != db::Engine::SQLite) GTEST_SKIP() << "file databases only";
    auto other = SecondConnection();
    db::Recordset read(*other);
    // Opening a SQLite connection takes no lock by itself; the first read does. Without this query
    // there might be no lock for the program's connect to disturb.
    read.Open("SELECT COUNT(*) FROM Entity");
    read.Close();
    ResetSQLConnection();
    CheckConnection();
    ASSERT_TRUE(SQLConnected());
    // Asked from another process: the engine's shared lock (the bytes after its pending and
    // reserved bytes at 2^30) is held by this one.
    EXPECT_TRUE(testsupport::LockHeldAsSeenFromAnotherProcess(Database().Name(), 0x40000002, 510))
        << "the other connection's lock was given up";
}

// What the connection box says when the database cannot be opened: which problem it was.
TEST_P(SqlCore, ConnectFailuresSayWhichProblemItWas) {
    if (Engine() != db::Engine::SQLite) GTEST_SKIP() << "file problems";
    QFile notes(ProgramFolder() + "/notes.db");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a database at all, just some notes\n");
    notes.close();
    // Both files fail to open, but for different reasons, and the user's remedy differs too. The
    // box must carry the text for the right reason, not one general message.
    const struct {
        const char* file;
        db::ConnectProblem problem;
    } cases[] = {{"missing.db", db::ConnectProblem::Missing}, {"notes.db", db::ConnectProblem::NotADatabase}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each pass must start without the previous settings, or the second file would never be
        // tried.
        ResetSQLConnection();
        {
            QFile f(ProgramFolder() + "/qmsql.ini");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QString("[SQL]\r\nConnect=Data Source=%1\r\nDBType=SQLITE\r\n").arg(c.file).toUtf8());
        }
        testsupport::EndProgramCatcher ends;
        testsupport::ScopedPrompter prompter;
        prompter.Answer(vb::vbAbort);
        EXPECT_THROW(CheckConnection(), ProgramEnded);
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        const QString prompt = prompter.LastBox().prompt;
        EXPECT_TRUE(prompt.startsWith("Cannot connect to the database server using connection string: \r\n"));
        EXPECT_TRUE(prompt.contains(db::ConnectProblemText(c.problem))) << prompt.toStdString();
        EXPECT_TRUE(prompt.endsWith("or folder for database."));
    }
}

// A database another program holds locked at start-up is waited for as busy, not refused.
TEST_P(SqlCore, ABusyDatabaseAtStartIsWaitedForAsBusy) {
    if (Engine() != db::Engine::SQLite) GTEST_SKIP() << "file locks";
    vb::FakeClock clock;
    const QString path = ProgramFolder() + "/locked.db";
    QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "start-holder");
    holder.setDatabaseName(path);
    ASSERT_TRUE(holder.open());
    // The query is held by pointer so that it can be destroyed before the connection is closed and
    // removed; Qt complains when a connection is removed while a query still uses it.
    auto q = std::make_unique<QSqlQuery>(holder);
    ASSERT_TRUE(q->exec("CREATE TABLE t (a INTEGER)"));
    // An exclusive transaction keeps other connections from reading the file as well as writing
    // it, so even the program's first look at the database finds it busy.
    ASSERT_TRUE(q->exec("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(q->exec("INSERT INTO t VALUES (1)"));
    ResetSQLConnection();
    {
        QFile f(ProgramFolder() + "/qmsql.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[SQL]\r\nConnect=Data Source=locked.db\r\nDBType=SQLITE\r\n");
    }
    testsupport::ScopedPrompter prompter;
    // Ends the holder's transaction at the moment the busy box appears, so the automatic retries
    // before it all fail and the attempt after Yes succeeds.
    struct Releaser : vb::Prompter {
        testsupport::ScopedPrompter* inner;
        std::function<void()> release;
        int ShowMessage(const vb::MessageBoxRequest& box) override {
            release();
            return inner->ShowMessage(box);
        }
        std::optional<QString> ShowInput(const vb::InputBoxRequest& box) override {
            return inner->ShowInput(box);
        }
    } releaser;
    releaser.inner = &prompter;
    releaser.release = [&] { q->exec("ROLLBACK"); };
    vb::SetPrompter(&releaser);
    prompter.Answer(vb::vbYes);
    CheckConnection();
    vb::SetPrompter(&prompter);
    EXPECT_TRUE(SQLConnected());
    EXPECT_TRUE(SQLConn().IsOpen());
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Database is currently busy.\r\n"))
        << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(prompter.LastBox().buttons(), (std::vector<int>{vb::vbYes, vb::vbNo}));
    // The order matters: the query goes first, then the connection is closed and the local handle
    // emptied, and only then is the name free to be removed.
    q.reset();
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase("start-holder");
}

TEST_P(SqlCore, ADatabasePasswordHoldingSeparatorsIsQuotedInTheConnectString) {
    // The value holds a semicolon, something that looks like a second PWD entry, and a closing
    // brace. Joined in unquoted, it would be read back as "a" followed by another setting.
    const QString password = "a;PWD=x}b";
    WriteSettings("DBPassword=" + password + "\r\n", true, false);
    {
        QFile f(ProgramFolder() + "/qmsql.ini");
        ASSERT_TRUE(f.open(QIODevice::Append));
        // The type is added by hand because WriteSettings was told to leave it out. ACCESS is
        // needed for the password to be used, and naming it avoids the warning box, for which no
        // prompter is set up here.
        f.write("DBType=ACCESS\r\n");
    }
    ResetSQLConnection();
    const QString connect = GetConnectString(false, true);
    EXPECT_EQ(db::ParseConnectString(connect).password, password) << connect.toStdString();
    // Masking must cover the whole quoted value. If it stopped at the inner semicolon, the rest of
    // the password could be shown in a box or a log.
    EXPECT_FALSE(db::MaskPasswords(connect).contains("x}b"));
}

// Parameterised cases run only when they are instantiated, so without this line no SqlCore case
// would run.
MARAVEL_DB_ENGINES(SqlCore);

TEST(FileErrorReport, RetryCancelAndEnd) {
    ResetProgramGlobals();
    testsupport::ScopedPrompter prompter;
    QString answer;
    prompter.Answer(vb::vbRetry);
    FileErrorReport(53, 0, 0, 0, answer);
    // Retry is passed back through the answer argument as a carriage return, and the function
    // returns normally. A line number of 0 leaves the "In line" part out of the box.
    EXPECT_EQ(answer, "\r");
    EXPECT_FALSE(prompter.LastBox().prompt.contains("In line"));
    EXPECT_EQ(prompter.LastBox().title, "Maravel Transactions");
    EXPECT_EQ(prompter.LastBox().buttonsCode(), vb::vbRetryCancel);
    EXPECT_EQ(prompter.LastBox().icon(), vb::MsgIcon::Warning);

    prompter.Clear();
    // Cancel leads to a second question about leaving the program. No returns to the same error
    // box, where Retry ends the loop, which makes three boxes in all.
    prompter.Answer(vb::vbCancel).Answer(vb::vbNo).Answer(vb::vbRetry);
    // The error number is passed as a double but must appear as a whole number, without decimals
    // or an exponent.
    FileErrorReport(-2147467259.0, 52201, 0, 0, answer);
    ASSERT_EQ(prompter.Boxes().size(), 3u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.contains("(Error #-2147467259)"));
    EXPECT_TRUE(prompter.Boxes()[0].prompt.endsWith("\r\nIn line  52201"));
    EXPECT_EQ(prompter.Boxes()[1].prompt, "Return to Windows?");
    EXPECT_EQ(prompter.Boxes()[2].prompt, prompter.Boxes()[0].prompt);

    testsupport::EndProgramCatcher end;
    prompter.Answer(vb::vbCancel).Answer(vb::vbYes);
    EXPECT_THROW(FileErrorReport(53, 1, 0, 0, answer), ProgramEnded);
    // An end because of an error is not a success for whoever started the program.
    EXPECT_EQ(LastEndProgramStatus(), 1);
    EXPECT_THROW(ExitProgram(), ProgramEnded);
    EXPECT_EQ(LastEndProgramStatus(), 0);
}

// The database's own message stands under the generic text of its error number.
TEST(FileErrorReport, ShowsTheDatabasesMessage) {
    ResetProgramGlobals();
    testsupport::ScopedPrompter prompter;
    QString answer;
    prompter.Answer(vb::vbRetry);
    FileErrorReport(-2147217900.0, 52201, 0, 0, answer, "Table 'maravel.Entity' doesn't exist");
    const QString shown = prompter.LastBox().prompt;
    EXPECT_TRUE(shown.contains("(Error #-2147217900)")) << shown.toStdString();
    // The expected text fixes the order: the database's message stands on its own line, just
    // before the line number.
    EXPECT_TRUE(shown.contains("\r\nTable 'maravel.Entity' doesn't exist\r\nIn line  52201")) << shown.toStdString();
}

TEST(SqlSettings, SwitchWordAndTableNames) {
    ResetSQLConnection();
    EXPECT_FALSE(ParseSQLIniArg("1"));
    // The leading slash is optional, letter case is ignored, and a file name may follow in quotes.
    // An argument that is not the switch is refused, so the caller can treat it as something else.
    EXPECT_TRUE(ParseSQLIniArg("/QMSqlIni"));
    EXPECT_TRUE(ParseSQLIniArg("qmsqlini=\"other.ini\""));
    EXPECT_EQ(StripMdb("Books.mdb"), "Books");
    // Only the lower-case ending is removed, so a name ending in .MDB keeps it and would carry it
    // into a quoted table name.
    EXPECT_EQ(StripMdb("Books.MDB"), "Books.MDB");
    // Settings chosen by the switch would otherwise stay in force for the cases that run after
    // this one.
    ResetSQLConnection();
}

// The trace log in the household's folder, under a name another member linked to the user's
// private file: no line is added through the link (the box names it), the private file keeps its
// content and mode; a trace of its own name in the same folder takes the line.
TEST(SqlTraceLog, ALineIsNeverAddedThroughALink) {
    const testsupport::PlantedLink planted;
    const QString link = planted.Plant("SQLTrace.log");
    // Adding to a log and starting it anew are both tried, because opening for a fresh start could
    // empty the private file even if no line were ever written.
    for (bool append : {true, false}) {
        SCOPED_TRACE(append);
        testsupport::ScopedPrompter prompter;
        prompter.Answer(vb::vbIgnore);
        EXPECT_FALSE(WriteLogLine(link, "a traced statement", append));
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_TRUE(prompter.LastBox().prompt.contains(" writing log file " + link));
        EXPECT_TRUE(prompter.LastBox().prompt.contains("is a symbolic link")) << prompter.LastBox().prompt.toStdString();
        EXPECT_TRUE(planted.Untouched(link));
    }
    const QString own = planted.shared + "/Own.log";
    ASSERT_TRUE(WriteLogLine(own, "a traced statement", true));
    QFile f(own);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // WriteLogLine supplies the line ending itself, so callers pass the text without one.
    EXPECT_EQ(f.readAll(), "a traced statement\r\n");
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}
