#pragma once
// What the tests of typed rows kept between the grid and the unposted file share: the demo
// folder, the program started and restarted on it, the file window driven through its own
// File > Open and Open Unposted File..., every box answered as the test says and kept.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/desktop/chooser.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "program_runs.h"
#include "support/databases.h"
#include "support/hands.h"
#include "support/program_waits.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace keptrows {

using KeepingPrompter = programtest::DemoUserPrompter;

inline const char* const kOffer = "Load them instead of the statement?";
inline const char* const kWriteOver = "Write over them with the transactions shown?";
inline const char* const kToldSaved = "Your changes to the transactions not posted were saved in:";

class KeptRowsRun {
public:
    KeptRowsRun() {
        m_filesTimer.setInterval(0);
        QObject::connect(&m_filesTimer, &QTimer::timeout, [this] { PollFileWindow(); });
        m_filesTimer.start();
    }
    // The file window's next part, run once when it comes up; it must come up only then.
    void PollFileWindow() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* w = dynamic_cast<mv::frmMVPrices*>(top);
            if (!w || !w->isVisible() || !w->isModal()) continue;
            if (!onFileWindow_) {
                ADD_FAILURE() << "the file window came up unasked";
                w->close();
                return;
            }
            QApplication::setActiveWindow(w);
            auto act = std::move(onFileWindow_);
            onFileWindow_ = nullptr;
            act(w);
            return;
        }
    }
    void StartFolder(db::Engine engine) {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), engine, database_));
        // Rows typed and not posted are kept at each close and switch, and the program says
        // where: the tests here read the kept file itself (and some count the notice).
        prompter_.Expect(kToldSaved);
        mv::frmMVTrn::SetExitHandler([this] { ++exits_; });
        mv::InstallProgramHooks();
        chooser_.Install();
    }
    void EndRun() {
        books_.reset();
        programtest::EndProgramRun();
    }
    // A value of the demo's books read on a connection of the test's own (the program's may
    // be closed between its runs).
    double BooksScalar(const QString& sql) {
        if (!books_) {
            if (database_) {
                books_ = database_->OpenConnection();
            } else {
                books_ = std::make_unique<db::Connection>();
                books_->Open("Data Source=" + dir_.filePath("maravel-demo.db"), db::Engine::SQLite);
            }
        }
        db::Recordset rs(*books_);
        rs.Open(sql);
        return rs.Eof() ? 0 : rs.Value(0).toDouble();
    }
    // The test's own connection to the books (another user's).
    db::Connection& Books() {
        BooksScalar("SELECT 1");
        return *books_;
    }
    void BooksExecute(const QString& sql) { Books().Execute(sql); }
    QString Downloads(const QString& file) const { return dir_.filePath("Downloads/" + file); }
    static mv::frmMVTrn* Main() { return programtest::MainWindow(); }
    static QString Shows(mv::frmMVTrn* w, int row, int col) {
        return hands::CellShows(w->grdMVTrn, row - 1, col - 1).trimmed();
    }
    static int RowNamed(const QString& name, bool shownOnly = true) {
        using namespace mv;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if ((!shownOnly || !ReviewGrid().RowHiddenAt(r)) &&
                (GetTrnCell(ColRawName, r).startsWith(name) || GetTrnCell(ColRawComment, r).startsWith(name)))
                return r;
        return 0;
    }
    // The file window's part of a load: the demo's OFX firm, the file chosen in its File >
    // Open (or Open Unposted File...) dialog. With `thenClose` the window is closed after the
    // command when it is still up (Cancel to its question leaves it open).
    void NextFileWindowLoads(const QString& path, bool unposted = false, bool thenClose = false) {
        onFileWindow_ = [this, path, unposted, thenClose](mv::frmMVPrices* w) {
            w->SelectFirmById("OFX");
            chooser_.OpenFile(path);
            (unposted ? w->mnuFileOpenUnposted : w->mnuFileOpen)->trigger();
            if (thenClose && w->isVisible()) w->close(); // its title bar's close button
        };
    }
    // The program started on a statement, or (running) File > Open of another.
    void Load(const QString& path, bool unposted = false, bool thenClose = false) {
        NextFileWindowLoads(path, unposted, thenClose);
        if (!Main()) {
            ASSERT_TRUE(mv::StartUp(programtest::DemoCommandLine(dir_.path())));
        } else {
            ASSERT_TRUE(hands::ClickMenu(Main(), "File|mnuFileOpen"));
        }
        EXPECT_FALSE(onFileWindow_) << "the file window did not come up";
        onFileWindow_ = nullptr;
        ASSERT_NE(Main(), nullptr) << prompter_.prompts.join("\n").toStdString();
        hands::Show(Main());
    }
    // File > Close and a new start of the program on the same folder (the main window is
    // there again only after the next Load).
    void Restart() {
        if (mv::frmMVTrn* w = Main()) {
            ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFileClose"));
            ASSERT_FALSE(w->isVisible()) << "the window stayed";
        }
        programtest::EndProgramRun();
        mv::frmMVTrn::SetExitHandler([this] { ++exits_; });
        mv::InstallProgramHooks();
    }
    // Types the memo into the review row's memo cell (its editor opened with F2, what it
    // held replaced).
    static void TypeMemo(mv::frmMVTrn* w, int row, const QString& memo) {
        hands::ReplaceInCell(w->grdMVTrn, row - 1, mv::ColMemo - 1, memo);
        hands::Settle();
    }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The unposted files of the downloads folder.
    QStringList UnpostedFiles() const {
        return QDir(dir_.filePath("Downloads")).entryList({"*.unp"}, QDir::Files, QDir::Name);
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    std::unique_ptr<db::Connection> books_;
    desk::ScriptedChooser chooser_;
    std::function<void(mv::frmMVPrices*)> onFileWindow_;
    KeepingPrompter prompter_;
    programtest::SummaryWatcher summaries_; // every summary that comes up is read and closed
    int exits_ = 0;
    // The program's waits (a second between tries, a tenth as its windows close) take no time.
    testsupport::ProgramWaitsTakeNoTime waits_;

private:
    QTimer m_filesTimer;
};

// The engines a case runs on: SQLite, and MariaDB when a server is given (else skipped).
struct EngineParam {
    db::Engine engine;
    const char* name;
};
inline constexpr EngineParam kOnSQLite{db::Engine::SQLite, "SQLite"};
inline constexpr EngineParam kOnMariaDB{db::Engine::MariaDB, "MariaDB"};
inline std::string EngineParamName(const ::testing::TestParamInfo<EngineParam>& info) {
    return info.param.name;
}
class KeptRowsOnEngine : public ::testing::TestWithParam<EngineParam>, public KeptRowsRun {
protected:
    void SetUp() override {
        if (GetParam().engine == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_NO_FATAL_FAILURE(StartFolder(GetParam().engine));
    }
    void TearDown() override { EndRun(); }
};

} // namespace keptrows
