// Closing the main window: rows typed into since the last load, post or save go to the
// statement's unposted file (tests/engine/readers/unposted_typed_test.cpp has the file's round trip);
// rows left as loaded write no file.
#include "ui/main/frmMVTrn.h"

#include "engine/core/engine_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/desktop/chooser.h"
#include "platform/desktop/help_viewer.h"
#include "platform/grid/grid_views.h"
#include "shell/globals.h"
#include "support/answering_prompter.h"
#include "support/hands.h"
#include "headless_engine.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <gtest/gtest.h>

using namespace mv;

namespace {

const QByteArray kStatement = "\"A1\",\"dp\",\"03/15/2026\",\"\",\"\",\"\",\"10.00\",\"Acme\",\"\",\"BRK\",\"\",\"\","
                              "\"\",\"\",\"\",\"\"\r\n"
                              "\"A1\",\"wd\",\"03/16/2026\",\"\",\"\",\"\",\"4.00\",\"Fee\",\"\",\"BRK\",\"\",\"\","
                              "\"\",\"\",\"\",\"\"\r\n";

class MainWindowClose : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        savedOptionsFile = OptionsFileName;
        OptionsFileName = dir.filePath("Test.mvo");
        frmMVTrn::SetExitHandler([this] { ++exits; });
        help.Install();
        // A file dialog these cases do not expect (rows thought typed, asking where they go)
        // fails the case instead of waiting for a click that never comes.
        dialogs.SetFailureHandler([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
        dialogs.Install();
        testsupport::StartHeadlessEngine();
        statement = testsupport::WriteStatement(dir, kStatement);
        ASSERT_FALSE(statement.isEmpty());
    }
    void TearDown() override {
        frmMVTrn::SetExitHandler(nullptr);
        TrnReaderHooks().showFileWindow = nullptr;
        TrnEngineHooks().viewTransSummary = nullptr;
        ResetTrnAudit();
        ResetStmtContext();
        ResetTrnEngine();
        ReviewGrid().Reset();
        OptionsFileName = savedOptionsFile;
    }
    // File > Open with the file window's choice of this file.
    void Open(frmMVTrn& w, const QString& path) {
        TrnReaderHooks().showFileWindow = [path] {
            int failed = 0;
            SetTrnFileName(path, failed);
            SetBrokerId("TA");
            SetBrokerAcctNo("A1");
        };
        w.mnuFileOpen->setEnabled(true); // no file window here to enable it
        w.mnuViewTransSummaryAfterLoad->setChecked(false);
        ASSERT_TRUE(hands::ClickMenu(&w, "File|Open Maravel File..."));
        ASSERT_EQ(ReviewGrid().DataRowCnt(), 2);
    }
    QString unposted() const { return dir.filePath("stmt.unp.unp"); }

    QTemporaryDir dir;
    QString statement, savedOptionsFile;
    desk::RecordingHelpViewer help;
    desk::ScriptedChooser dialogs;
    testsupport::AnsweringPrompter prompter;
    int exits = 0;
};

TEST_F(MainWindowClose, UntouchedRowsWriteNoFileAtClose) {
    frmMVTrn w;
    hands::Show(&w);
    Open(w, statement);
    ASSERT_TRUE(hands::ClickMenu(&w, "File|Close"));
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(QFile::exists(unposted()));
}

} // namespace
