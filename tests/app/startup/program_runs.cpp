/*
 * Builds the demo books and folder that whole-program tests run on, and works the program's
 * windows as a user would. MakeDemoFolder fills a folder and copies in a template which the setup
 * program made earlier in the same process; when no template will do, it runs the setup program
 * itself. The templates are process-wide and are made again when the environment changes. Other
 * helpers type into the main window, answer modal windows as they appear, change the books
 * directly or check that they balance. EndProgramRun resets the program's global state, so that
 * the next run does not start from leftovers.
 */
#include "program_runs.h"

#include "accounts/select/act_find.h"
#include "accounts/select/act_list_table.h"
#include "app/startup/program_hooks.h"
#include "data/core/sql_connection.h"
#include "download/qif_parser.h"
#include "engine/review/row_writers.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/row_payee_account.h"
#include "engine/rows/trn_engine.h"
#include "engine/readers/unposted_file.h"
#include "platform/db/recordset.h"
#include "platform/ini/profile.h"
#include "shell/globals.h"
#include "splits/split_sell.h"
#include "ui/main/frmMVTrn.h"
#include "data/transactions/record_wrappers.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_grid.h"
#include "review/frmMVSum.h"
#include "shell/frmAlertB3.h"
#include "platform/grid/grid_views.h"
#include "support/between_tests.h"
#include "support/hands.h"
#include "ui/toolkit/dialog_driver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace programtest {

namespace {

// The demo setup program's SQLite books and settings, made once per test process in a folder of
// its own and copied into each test's folder: the copy holds what the program would have made
// there, byte for byte, with the template's folder named as the test's (file modes, file times
// and the settings' writer records as the program left them).
struct DemoTemplate {
    // Null until a template has passed its checks. The folder is removed from disk when this
    // pointer is replaced or destroyed.
    std::unique_ptr<QTemporaryDir> dir;
    QStringList environment; // what the setup program ran with (its folder's variables aside)
};

DemoTemplate& SQLiteDemoTemplate() {
    static DemoTemplate made;
    return made;
}

// The two folder variables change from test to test, so they are left out; with them in, the
// template would be made again for nearly every test. Sorting keeps a mere change of order from
// counting as a difference.
QStringList SetupEnvironment() {
    QStringList env = QProcessEnvironment::systemEnvironment().toStringList();
    env.removeIf([](const QString& v) {
        return v.startsWith("MARAVEL_PROGRAM_DIR=") || v.startsWith("MARAVEL_WINDOWS_DIR=");
    });
    env.sort();
    return env;
}

// The folder as MakeDemoFolder leaves it before the setup program runs.
void FillDemoFolder(const QString& dir, const QString& downloads) {
    // A failed ASSERT leaves only this helper, so each caller has to ask for a fatal failure
    // before going on. QFile::copy does not overwrite, so the folder must not hold these files
    // yet.
    const QDir demo(QStringLiteral(MARAVEL_SOURCE_DIR "/demo"));
    const QDir target(dir);
    ASSERT_TRUE(QFile::copy(demo.filePath("QMWIN.INI"), target.filePath("QMWIN.INI")));
    QDir().mkpath(target.filePath("Downloads"));
    // An empty name stands for the demo's own statements.
    const QDir statements(downloads.isEmpty() ? demo.filePath("Downloads") : downloads);
    for (const QString& f : statements.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(statements.filePath(f), target.filePath("Downloads/" + f)));
    const QString exe = QStringLiteral(MARAVELSQL_EXE);
    ASSERT_TRUE(QFile::copy(QFileInfo(exe).dir().filePath("brokers.ini"), target.filePath("brokers.ini")));
}

// Copies one file the setup program made, its folder's name changed, keeping mode and times.
bool CopyMadeFile(const QString& from, const QString& to, const QByteArray& oldDir, const QByteArray& newDir,
                  const QByteArray& oldName = QByteArray(), const QByteArray& newName = QByteArray()) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = in.readAll();
    // Read through the handle, so it has to come before the file is closed.
    struct stat st {};
    if (::fstat(in.handle(), &st) != 0) return false;
    in.close();
    // The swap is made on raw bytes, so the file grows or shrinks when the names differ in length:
    // a settings line naming the template's folder then names the test's. The second swap is asked
    // for by the MariaDB copy alone, whose files can also name the database.
    bytes.replace(oldDir, newDir);
    if (!oldName.isEmpty()) bytes.replace(oldName, newName);
    // The file starts out private and writable and gets its real mode through fchmod, which the
    // umask does not cut. A read-only mode therefore does not get in the way of the write.
    const int fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    // The call stands before "&& ok" here and below, so each step runs even after an earlier one
    // failed, and the descriptor is closed in every case. The mask keeps the permission bits and
    // drops the file type.
    ok = ::fchmod(fd, st.st_mode & 07777) == 0 && ok;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // Comes after the write, which would otherwise set a new modification time.
    ok = ::futimens(fd, times) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

// The template's files put into `dir` (filled as FillDemoFolder leaves it); false when no
// template can stand for the setup program's run there (the books would name its folder).
bool CopyDemoTemplate(const QString& dir) {
    DemoTemplate& made = SQLiteDemoTemplate();
    const QStringList environment = SetupEnvironment();
    if (!made.dir || made.environment != environment) {
        // Emptied first, so that a failure on the way leaves no template and the next call tries
        // again.
        made = DemoTemplate{};
        auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/maravel-demo-template-XXXXXX");
        if (!folder->isValid()) return false;
        FillDemoFolder(folder->path(), QString());
        // Looks for a failed ASSERT inside FillDemoFolder, which could not stop this function
        // itself.
        if (::testing::Test::HasFatalFailure()) return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This process's own variables already name the test's folder, so the setup program gets a
        // changed copy of the environment that names the template's.
        env.insert("MARAVEL_PROGRAM_DIR", folder->path());
        env.insert("MARAVEL_WINDOWS_DIR", folder->path());
        QProcess setup;
        setup.setProcessEnvironment(env);
        setup.start(QStringLiteral(MARAVEL_DEMO_SETUP_EXE),
                    {folder->path(), QStringLiteral(MARAVEL_SOURCE_DIR "/schema/sqlite.sql")});
        // A program that did not start, ran over 60 seconds, crashed or returned an error gives no
        // template.
        if (!setup.waitForFinished(60000) || setup.exitStatus() != QProcess::NormalExit || setup.exitCode() != 0)
            return false;
        // A folder name inside the database file would be swapped for one of another length and
        // shift all the bytes behind it, so such books are refused as a template.
        QFile books(QDir(folder->path()).filePath("maravel-demo.db"));
        if (!books.open(QIODevice::ReadOnly) || books.readAll().contains(QFile::encodeName(folder->path())))
            return false;
        made.dir = std::move(folder);
        made.environment = environment;
    }
    const QDir from(made.dir->path());
    const QByteArray oldDir = QFile::encodeName(from.path());
    const QByteArray newDir = QFile::encodeName(QDir(dir).path());
    // Takes the files at the top of the folder, hidden ones included. Subfolders are not entered,
    // so the test keeps the Downloads that FillDemoFolder gave it.
    for (const QString& f : from.entryList(QDir::Files | QDir::Hidden)) {
        if (f == "brokers.ini") continue; // copied fresh, as the test's own
        const QString to = QDir(dir).filePath(f);
        if (f == "QMWIN.INI") QFile::remove(to); // the setup program's settings replace the demo's
        if (!CopyMadeFile(from.filePath(f), to, oldDir, newDir)) {
            // The test is marked as failed, yet true is returned: with false, MakeDemoFolder would
            // run the setup program over a half-copied folder.
            ADD_FAILURE() << "cannot copy the demo's " << f.toStdString() << " into " << dir.toStdString();
            return true;
        }
    }
    return true;
}

// The demo setup program's MariaDB books, made once per test process on a database of their own
// (with a demo folder beside them) and copied table by table into each test's new database: the
// rows the program would have written there, the triggers made again from the schema file, and
// the folder's files as for SQLite, the template's database named as the test's.
struct MariaDBDemoTemplate {
    std::unique_ptr<QTemporaryDir> dir;
    // Must live as long as copies are made, since each one reads its rows straight from this
    // database.
    std::unique_ptr<testsupport::TestDatabase> database;
    QStringList environment;
    QStringList tables;
    QStringList triggers; // the schema file's, made again on each copy
};

MariaDBDemoTemplate& MariaDBTemplate() {
    static MariaDBDemoTemplate made;
    return made;
}

// Whether any value of the template's books names its folder or its database, which a copy
// would then name wrongly.
bool BooksName(db::Connection& books, const QStringList& tables, const QStringList& names) {
    // Compares every value as text and stops at the first one that contains a name. Rows are
    // copied inside the server, where nothing swaps names as CopyMadeFile does for files.
    for (const QString& table : tables) {
        db::Recordset rs(books);
        rs.Open("SELECT * FROM " + db::QuoteIdentifier(table, db::Engine::MariaDB));
        for (; !rs.Eof(); rs.MoveNext())
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const QString value = rs.Value(i).toString();
                for (const QString& name : names)
                    if (value.contains(name)) return true;
            }
    }
    return false;
}

// Runs the setup program on a new database and folder, then notes what a copy has to make again:
// the table names from the server and the trigger statements from the schema file. The template is
// emptied at the start and filled after the last check, so a false result leaves it empty.
bool MakeMariaDBDemoTemplate(MariaDBDemoTemplate& made) {
    // A static is initialised once, so the clean-up is registered a single time however often the
    // template is remade. The comma expression merely supplies a value for the static.
    static const bool dropped = (testsupport::AtProgramEnd([] { MariaDBTemplate() = MariaDBDemoTemplate{}; }), true);
    (void)dropped;
    made = MariaDBDemoTemplate{};
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/maravel-demo-template-XXXXXX");
    if (!folder->isValid()) return false;
    FillDemoFolder(folder->path(), QString());
    if (::testing::Test::HasFatalFailure()) return false;
    auto database = std::make_unique<testsupport::TestDatabase>(db::Engine::MariaDB);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MARAVEL_PROGRAM_DIR", folder->path());
    env.insert("MARAVEL_WINDOWS_DIR", folder->path());
    QProcess setup;
    setup.setProcessEnvironment(env);
    setup.start(QStringLiteral(MARAVEL_DEMO_SETUP_EXE),
                {"--mariadb", database->ConnectString(), folder->path(),
                 QStringLiteral(MARAVEL_SOURCE_DIR "/schema/mariadb.sql")});
    if (!setup.waitForFinished(60000) || setup.exitStatus() != QProcess::NormalExit || setup.exitCode() != 0)
        return false;
    auto books = database->OpenConnection();
    QStringList tables;
    {
        db::Recordset rs(*books);
        rs.Open("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                "TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME");
        for (; !rs.Eof(); rs.MoveNext())
            tables << rs.Value(0).toString();
    }
    // Only the schema file's triggers are made again; anything else the books hold is not copied.
    QStringList triggers;
    {
        db::Recordset rs(*books);
        // Adds up the triggers, routines and tables that are not base tables. The sum has to equal
        // the number of triggers in the schema file: with 4 triggers there, books holding those 4
        // and one view give 5, and no template is made.
        rs.Open("SELECT (SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()) + "
                "(SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE()) + "
                "(SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                "TABLE_TYPE <> 'BASE TABLE')");
        QFile schema(testsupport::SchemaPath(db::Engine::MariaDB));
        if (!schema.open(QIODevice::ReadOnly)) return false;
        for (const QString& st : testsupport::SchemaStatements(QString::fromUtf8(schema.readAll())))
            if (st.startsWith("CREATE TRIGGER", Qt::CaseInsensitive)) triggers << st;
        if (rs.Eof() || rs.Value(0).toInt() != triggers.size()) return false;
    }
    if (tables.isEmpty() || BooksName(*books, tables, {folder->path(), database->Name()})) return false;
    books.reset();
    made.dir = std::move(folder);
    made.database = std::move(database);
    made.environment = SetupEnvironment();
    made.tables = tables;
    made.triggers = triggers;
    return true;
}

// A new test database holding the template's books, and the template's files put into `dir`
// (filled as FillDemoFolder leaves it); false when no template can stand for the setup
// program's run there.
bool CopyMariaDBDemoTemplate(const QString& dir, std::unique_ptr<testsupport::TestDatabase>& database) {
    MariaDBDemoTemplate& made = MariaDBTemplate();
    // The template is built on first need or after a change of environment; the right-hand side is
    // not run while the present one still fits.
    if ((!made.dir || made.environment != SetupEnvironment()) && !MakeMariaDBDemoTemplate(made)) {
        made = MariaDBDemoTemplate{};
        return false;
    }
    // The plain CREATE TABLE statements below need a database that does not hold these tables yet.
    database = std::make_unique<testsupport::TestDatabase>(db::Engine::MariaDB, false);
    {
        auto books = database->OpenConnection();
        // The rows are read across databases by their qualified name, so both databases have to be
        // on the same server.
        const QString from = db::QuoteIdentifier(made.database->Name(), db::Engine::MariaDB) + ".";
        for (const QString& table : made.tables) {
            const QString name = db::QuoteIdentifier(table, db::Engine::MariaDB);
            // LIKE takes over columns and indexes but neither triggers nor foreign keys, so the
            // tables can be filled in any order.
            books->Execute("CREATE TABLE " + name + " LIKE " + from + name);
            books->Execute("INSERT INTO " + name + " SELECT * FROM " + from + name);
        }
        // The triggers come after the rows. Made earlier, they would fire on the copied rows,
        // which already hold the results of the setup program's run.
        for (const QString& trigger : made.triggers)
            books->Execute(trigger);
    }
    const QDir from(made.dir->path());
    const QByteArray oldDir = QFile::encodeName(from.path());
    const QByteArray newDir = QFile::encodeName(QDir(dir).path());
    const QByteArray oldName = made.database->Name().toUtf8();
    const QByteArray newName = database->Name().toUtf8();
    for (const QString& f : from.entryList(QDir::Files | QDir::Hidden)) {
        if (f == "brokers.ini") continue; // copied fresh, as the test's own
        const QString to = QDir(dir).filePath(f);
        if (f == "QMWIN.INI") QFile::remove(to); // the setup program's settings replace the demo's
        // Unlike the SQLite copy, this one also swaps the database name, so that the copied
        // settings lead to the test's own database.
        if (!CopyMadeFile(from.filePath(f), to, oldDir, newDir, oldName, newName)) {
            ADD_FAILURE() << "cannot copy the demo's " << f.toStdString() << " into " << dir.toStdString();
            return true;
        }
    }
    return true;
}

} // namespace

// Sets the folder variables for this process, fills the folder, and then takes the template or
// runs the setup program. The database pointer is set for MariaDB only, and the caller owns it. A
// custom downloads folder changes the statements beside the books, while the template itself is
// always made with the demo's own.
void MakeDemoFolder(const QString& dir, db::Engine engine, std::unique_ptr<testsupport::TestDatabase>& database,
                    const QString& downloads) {
    qputenv("MARAVEL_PROGRAM_DIR", dir.toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", dir.toUtf8());
    ASSERT_NO_FATAL_FAILURE(FillDemoFolder(dir, downloads));
    if (engine == db::Engine::SQLite && CopyDemoTemplate(dir)) return;
    if (engine == db::Engine::MariaDB && testsupport::TestDatabase::Available(engine) &&
        CopyMariaDBDemoTemplate(dir, database))
        return;
    // Reached when the server is not available or no template could be made, so the setup program
    // gets a new database to fill.
    if (engine == db::Engine::MariaDB) database = std::make_unique<testsupport::TestDatabase>(db::Engine::MariaDB);
    ASSERT_NO_FATAL_FAILURE(RunDemoSetup(dir, engine, database.get()));
}

// The setup program inherits this process's environment, so the folder variables have to name the
// same folder beforehand, as MakeDemoFolder sees to.
void RunDemoSetup(const QString& dir, db::Engine engine, const testsupport::TestDatabase* database) {
    QStringList args;
    if (engine == db::Engine::MariaDB) {
        // Stops here on null, before the connect string is read from it.
        ASSERT_NE(database, nullptr);
        args << "--mariadb" << database->ConnectString() << dir
             << QStringLiteral(MARAVEL_SOURCE_DIR "/schema/mariadb.sql");
    } else {
        args << dir << QStringLiteral(MARAVEL_SOURCE_DIR "/schema/sqlite.sql");
    }
    QProcess setup;
    setup.start(QStringLiteral(MARAVEL_DEMO_SETUP_EXE), args);
    ASSERT_TRUE(setup.waitForFinished(60000));
    ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
}

// The settings word is quoted so that a folder with spaces in its path stays one word.
QString DemoCommandLine(const QString& dir) {
    return "1 3 1 2026 \"qmsqlini=" + QDir(dir).filePath("qmsql.ini") + "\"";
}

// Call it between two program runs in one process. Windows are hidden and not deleted, so
// MainWindow can still find one unless it is asked for shown windows. The exit handler is dropped
// because it may refer to a test that is over.
void EndProgramRun() {
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    mv::frmMVTrn::SetExitHandler(nullptr);
    mv::ResetActList();
    mv::ForgetActNameCache();
    mv::ResetSplitSell();
    mv::ResetTrnAudit();
    mv::ResetTrnEngine();
    mv::ResetSQLConnection();
    mv::ResetProgramGlobals();
    mv::ResetRowWriterMessages();
    mv::ResetQIFMessageSwitches();
    mv::SetKeptRowsOwner(QString());
}

// Row and column count from 1, while the grid's cells count from 0: row 3, column 2 clicks cell
// (2, 1). The click has to bring up the box, the keys are sent through the window to whatever has
// the focus, and Tab leaves the box again.
void TypeIntoBox(mv::frmMVTrn* w, QComboBox* box, int row, int col, const QString& text) {
    hands::ClickCell(w->grdMVTrn, row - 1, col - 1);
    ASSERT_TRUE(box->isVisible()) << col;
    // The keys go where the focus is: typed past a box without it, the name would be lost
    // without a word.
    const auto nameOf = [](const QWidget* o) { return o ? o->objectName().toStdString() : std::string("none"); };
    ASSERT_TRUE(box->hasFocus()) << "the keys would go to " << nameOf(QApplication::focusWidget()) << " in "
                                 << nameOf(QApplication::activeWindow());
    hands::Press(w, Qt::Key_A, Qt::ControlModifier);
    hands::Press(w, Qt::Key_Delete); // what the row had goes first
    hands::Type(w, text);
    hands::Press(w, Qt::Key_Tab);
    hands::Settle();
}

// Renames the entry, takes it out of the index and closes the gap it leaves. The index table keeps
// its entries at places from 1 upwards, and its row at place 0 holds their number in the key
// column.
void RetireOnBooks(db::Connection& books, const QString& table, const QString& index, const QString& key,
                   const QString& nameColumn, long number, const QString& retiredName) {
    const QString no = QString::number(number);
    books.Execute("UPDATE " + table + " SET " + nameColumn + " = '" + retiredName + "' WHERE Entity_No = 1 AND " + key +
                  " = " + no);
    db::Recordset rs(books);
    // Place 0 is left out, because the count held there could happen to equal the number looked
    // for.
    rs.Open("SELECT Index_No FROM " + index + " WHERE Entity_No = 1 AND Index_No > 0 AND " + key + " = " + no);
    ASSERT_FALSE(rs.Eof());
    const QString at = QString::number(rs.Value(0).toInt());
    rs.Close();
    books.Execute("DELETE FROM " + index + " WHERE Entity_No = 1 AND Index_No = " + at);
    // Through negative numbers, so that no two entries ever hold one place.
    books.Execute("UPDATE " + index + " SET Index_No = 1 - Index_No WHERE Entity_No = 1 AND Index_No > " + at);
    // With place 2 deleted, places 3 and 4 first became -2 and -3, and now turn into 2 and 3.
    // Place 0 is untouched by both statements.
    books.Execute("UPDATE " + index + " SET Index_No = -Index_No WHERE Entity_No = 1 AND Index_No < 0");
    // One entry fewer, so the count at place 0 goes down by one.
    books.Execute("UPDATE " + index + " SET " + key + " = " + key + " - 1 WHERE Entity_No = 1 AND Index_No = 0");
}

// Follows the chain of windows from the menu: pick the payee, open the address window, change the
// name, confirm, answer an alert if one comes, and close the pick window when it returns. Each
// step sets the watcher for the next window before it clicks, since a click that opens a modal
// window does not return until that window is done.
void ChangePayeeName(mv::frmMVTrn* w, DemoUserPrompter& prompter, const QString& payee, const QString& newName,
                     const std::function<void()>& beforeOk) {
    const auto previous = prompter.answer;
    // Questions about deleting a payee are answered with Yes, everything else with 0. The caller's
    // own answers are put back at the end.
    prompter.answer = [](const QString& prompt) {
        return prompt.startsWith("Delete payee:") || prompt.startsWith("Delete Payee") ? int(vb::vbYes) : 0;
    };
    // The pick window comes up twice: the first time the payee is typed and chosen, the second
    // time it is closed and no watcher is set again.
    int picks = 0;
    QList<QWidget*> handled; // a window still up under a box it opened is left alone
    // The function refers to itself and to the locals around it, so all of them have to outlive
    // the last window it handles.
    std::function<void(QWidget*)> onModal = [&](QWidget* m) {
        const QString name = m->objectName();
        if (handled.contains(m) && name != "frmPayBox") {
            hands::WhenShown("", onModal);
            return;
        }
        handled << m;
        if (name == "frmPayBox") {
            if (picks++ == 0) {
                auto* combo = m->findChild<QComboBox*>("cboPayBox");
                EXPECT_TRUE(combo && combo->lineEdit());
                if (combo && combo->lineEdit()) hands::TypeIntoField(combo->lineEdit(), payee);
                hands::WhenShown("", onModal);
                EXPECT_TRUE(hands::ClickButton(m, "cmdPayBox_4"));
            } else {
                EXPECT_TRUE(hands::ClickButton(m, "cmdPayBox_5")); // the next pick: Close
            }
        } else if (name == "frmAdrInfo") {
            hands::WhenShown("", onModal);
            EXPECT_TRUE(hands::ClickButton(m, "cmdAdrInfo_7")); // Change Name
        } else if (name == "frmChgPayName") {
            auto* edit = m->findChild<QLineEdit*>("txtPayName");
            ASSERT_NE(edit, nullptr);
            hands::TypeIntoField(edit, newName);
            if (auto* forText = m->findChild<QLineEdit*>("txtPayFor")) hands::TypeIntoField(forText, "");
            hands::WhenShown("", onModal);
            // Runs with the new name already typed and the next watcher set, just before the
            // button is clicked, so a test can change the books at that moment.
            if (beforeOk) beforeOk();
            EXPECT_TRUE(hands::ClickButton(m, "cmdChgPayName_8")); // O&K
        } else if (name == "frmAlertB3") {
            hands::WhenShown("", onModal);
            EXPECT_TRUE(hands::ClickButton(m, "cmdAlertB3_1"));
        } else {
            ADD_FAILURE() << "unexpected window " << name.toStdString();
            // Closed so that the run does not wait forever on a window nobody answers.
            m->close();
        }
    };
    hands::WhenShown("", onModal);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|mnuInfoNameAddress"));
    hands::Settle();
    prompter.answer = previous;
    hands::Show(w);
}

// Gives a review row a new payee as a memo, assigns it an account and checks it for posting with
// the keyboard. The account name must be one that findAct knows, and it must match in full.
void GiveMemoPayeeAndAccount(mv::frmMVTrn* w, int row, const QString& payee, const QString& account) {
    using namespace mv;
    // Set up before the payee is added, since the alert is answered while that call is still
    // running.
    dialogtest::Driver<frmAlertB3> memo;
    memo.Then([](frmAlertB3* box) { box->cmdAlertB3[3]->click(); });
    QApplication::setActiveWindow(w);
    w->SelectReviewRow(row);
    EXPECT_EQ(frmMVTrn::Services().addNewPayee(payee, row), 2);
    SetTrnCell(ColPayee, row, payee);
    SetTrnCell(ColPayNo, row, ""); // a memo payee, in place of the remembered one
    QString typed = account;
    // A hit leaves the account in CurAct, which the next lines read, so nothing that looks up
    // another account may come between.
    ASSERT_GT(frmMVTrn::Services().findAct(typed), 0);
    EXPECT_EQ(CurAct.Account_Name.trimmed(), account);
    int flag = 0;
    AssignRowAccount(row, CurAct.Account_No, CurAct.Account_Name.trimmed(), flag);
    // The row starts unchecked, so the check seen at the end is the one the Space key made. The
    // key acts on the active cell, which is why the cell and the focus are moved first.
    UncheckPostRow(row);
    ReviewGrid().MoveActiveCell(ColPost, row);
    w->grdMVTrn->setFocus();
    QTest::keyClick(w->grdMVTrn, Qt::Key_Space);
    EXPECT_TRUE(IsPostChecked(row));
}

// While the summary is up, the test's own code waits inside that window's event loop, so a timer
// does the work: every 5 milliseconds it looks for the window, notes its cells and clicks OK.
// Other modal windows are left alone.
SummaryWatcher::SummaryWatcher() {
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("frmMVSum") || !modal->isVisible()) return;
        // The cast rests on the object name checked just above.
        QAbstractItemView* view = static_cast<mv::frmMVSum*>(modal)->flexMVSum;
        QStringList lines;
        const int rows = view->model()->rowCount(), cols = view->model()->columnCount();
        for (int r = 0; r < rows; ++r) {
            QStringList cells;
            for (int c = 0; c < cols; ++c)
                cells << hands::CellShows(view, r, c).simplified();
            lines << cells.join('|');
        }
        // Kept before the click on OK, which may take the window and its grid away.
        m_shown.push_back(lines);
        hands::ClickButton(modal, "OK");
    });
    m_timer.start();
}

// Looks in the last summary shown and not in earlier ones. The label has to equal a whole cell: in
// a line "Label||12.50", the word "Label" gives 12.50 and "Lab" gives nothing. The result is empty
// when no summary was shown or no line has the label.
QString SummaryWatcher::LastReconcileAmount(const QString& label) const {
    if (m_shown.empty()) return QString();
    for (const QString& line : m_shown.back()) {
        const QStringList cells = line.split('|');
        // The amount of a reconcile line is the last column's.
        if (cells.contains(label)) return cells.last();
    }
    return QString();
}

// Asks through the program's own connection, which must be open. No row gives 0, so a result of 0
// does not prove that a row was found.
double Scalar(const QString& sql) {
    db::Recordset rs(mv::SQLConn());
    rs.Open(sql);
    return rs.Eof() ? 0 : rs.Value(0).toDouble();
}

void ExpectBooksBalance(db::Connection& books) {
    // Each transaction: its lines (not on account 0) sum to its amount, a deposit's lines
    // credit it, a charge's debit it.
    {
        db::Recordset rs(books);
        // Column 4 is the sum of the lines and column 5 their number; COALESCE turns the sum of no
        // lines into 0.
        rs.Open("SELECT t.Yr, t.Trans_No, t.Amount, t.Check_No, (SELECT COALESCE(SUM(d.Amount), 0) FROM "
                "Distributions d WHERE d.Entity_No = t.Entity_No AND d.Yr = t.Yr AND d.Trans_No = t.Trans_No AND "
                "d.Account_No <> 0), (SELECT COUNT(*) FROM Distributions d WHERE d.Entity_No = t.Entity_No AND "
                "d.Yr = t.Yr AND d.Trans_No = t.Trans_No AND d.Account_No <> 0) FROM Transactions t WHERE "
                "t.Entity_No = 1");
        for (; !rs.Eof(); rs.MoveNext()) {
            if (rs.Value(5).toInt() == 0) continue; // booked to one account, no lines
            const double amount = rs.Value(2).toDouble();
            // With Check_No -2 the sign turns: an amount of 50.00 needs lines that sum to -50.00.
            // The margin of half a cent lets rounding in the doubles pass and still catches a
            // difference of one cent.
            EXPECT_NEAR(rs.Value(4).toDouble(), rs.Value(3).toInt() == -2 ? -amount : amount, 0.005)
                << "transaction " << rs.Value(0).toInt() << "/" << rs.Value(1).toInt();
        }
    }
    db::Recordset zero(books);
    zero.Open("SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Account_No = 0 AND Amount <> 0");
    EXPECT_EQ(zero.Value(0).toInt(), 0) << "lines on account 0";
    // The trial balance: every year's accounts sum to nothing in every month, the opening too.
    QStringList sums;
    // Thirteen sums, Balance0 to Balance12. The year is column 0 of the result, so month 3 is read
    // from column 4.
    for (int m = 0; m <= 12; ++m)
        sums << QString("SUM(Balance%1)").arg(m);
    db::Recordset trial(books);
    trial.Open("SELECT Yr, " + sums.join(", ") +
               " FROM Balances WHERE Entity_No = 1 AND Account_No > 0 GROUP BY Yr ORDER BY Yr");
    for (; !trial.Eof(); trial.MoveNext())
        for (int m = 0; m <= 12; ++m)
            EXPECT_NEAR(trial.Value(1 + m).toDouble(), 0, 0.005)
                << "trial balance of " << trial.Value(0).toInt() << " month " << m;
}

// Opens a second connection to the books that the folder's qmsql.ini names, apart from the
// program's own, so a test can change them from outside during a run.
SuiteHand::SuiteHand(const QString& dir) {
    QFile ini(QDir(dir).filePath("qmsql.ini"));
    EXPECT_TRUE(ini.open(QIODevice::ReadOnly)) << "the demo folder's qmsql.ini";
    QString connect;
    // Trimming also removes the carriage return of a Windows line end, and 8 is the length of
    // "Connect=". If several lines match, the last one counts.
    for (const QString& line : QString::fromUtf8(ini.readAll()).split('\n'))
        if (line.trimmed().startsWith("Connect=", Qt::CaseInsensitive)) connect = line.trimmed().mid(8);
    conn_.Open(connect, db::Engine::Auto, dir);
}

qint64 SuiteHand::Exec(const QString& sql) {
    return conn_.Execute(sql);
}

// Like the free Scalar, but asked through this object's own connection; no row gives 0 here too.
double SuiteHand::Scalar(const QString& sql) {
    db::Recordset rs(conn_);
    rs.Open(sql);
    return rs.Eof() ? 0 : rs.Value(0).toDouble();
}

// Finds the window by its object name, on which the cast depends. A hidden window counts unless
// shownOnly is set, and null means there is none.
mv::frmMVTrn* MainWindow(bool shownOnly) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmMVTrn" && (!shownOnly || w->isVisible())) return static_cast<mv::frmMVTrn*>(w);
    return nullptr;
}

void HouseholdDbTest::SetUp() {
    CoreDbTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function only, so it has to be
    // asked for here before the books are used.
    if (IsSkipped() || HasFatalFailure()) return;
    // The handler refers to this test object, so TearDown has to remove it.
    mv::frmMVTrn::SetExitHandler([this] { ++exits; });
    mv::InstallProgramHooks();
    Exec("INSERT INTO Entity (Entity_No, Entity_Name, Calendar, Active_Month, Start_Month, End_Month) "
         "VALUES (1, 'Demo Household', 'JanFebMarAprMayJunJulAugSepOctNovDec2026', 3, 1, 12)");
    AddAccount(5, "Broker Cash", 1000, 44);
    AddAccount(20, "Dividends", 20100, 0);
    // The row at place 0 holds the number of indexed accounts, here 2, and not an account.
    // Accounts 5 and 20 follow at places 1 and 2; a test that indexes another account has to raise
    // the count as well.
    Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 2, 0)");
    Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 5, 1)");
    Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 20, 2)");
    clock_ = std::make_unique<vb::FakeClock>();
}

// Windows are hidden and the handler and clock dropped while the base class still has its
// database, which goes last.
void HouseholdDbTest::TearDown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    mv::frmMVTrn::SetExitHandler(nullptr);
    clock_.reset();
    CoreDbTest::TearDown();
}

// Adds the account to entity 1 but makes no index row; SetUp writes those itself.
void HouseholdDbTest::AddAccount(int no, const QString& name, int code, int formatType) {
    Exec(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
                 "VALUES (1, %1, '%2', %3, %4)")
             .arg(no)
             .arg(name)
             .arg(code)
             .arg(formatType));
}

// Puts the quoted settings word after the given words, so their positions on the command line do
// not change.
QString HouseholdDbTest::Line(const QString& words) const {
    return words + " \"qmsqlini=" + ProgramFolder() + "/qmsql.ini\"";
}

} // namespace programtest
