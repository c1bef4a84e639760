// Typing into the review grid as the user does: a click on the cell, then keys. The payee and
// account cells are covered by their boxes, so the click lands on the box.
#include "ui/main/frmMVTrn.h"

#include "engine/engine_hooks.h"
#include "engine/reader_hooks.h"
#include "engine/stmt_context.h"
#include "engine/trn_audit.h"
#include "engine/trn_codes.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "platform/desktop/help_viewer.h"
#include "platform/grid/grid_views.h"
#include "shell/globals.h"
#include "support/answering_prompter.h"
#include "support/hands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <optional>
#include <gtest/gtest.h>

using namespace mv;

namespace {

const QByteArray kStatement = "\"A1\",\"dp\",\"03/15/2026\",\"\",\"\",\"\",\"10.00\",\"Acme Corp\",\"\",\"BRK\",\"\",\"\","
                              "\"\",\"\",\"\",\"\"\r\n"
                              "\"A1\",\"wd\",\"03/16/2026\",\"\",\"\",\"\",\"4.00\",\"Fee\",\"\",\"BRK\",\"\",\"\","
                              "\"\",\"\",\"\",\"\"\r\n";

class MainWindowTyping : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        savedOptionsFile = OptionsFileName;
        OptionsFileName = dir.filePath("Test.mvo");
        frmMVTrn::SetExitHandler([] {});
        help.Install();
        CurMonthNo = 3;
        ResetTrnEngineHooks();
        EngineLoaders().actIdxReadAll = [](std::vector<qint32>& l) { l.assign(1, 0); };
        EngineLoaders().payIdxReadAll = [](std::vector<qint32>&) {};
        EngineLoaders().maxActNo = [] { return 50L; };
        InitTrnEngine(5, 3);
        LoadTrnCodes();
        SetJournalAccountAccess([](long) { return std::optional<JournalAccountInfo>(); },
                                [](long, const QString&) { return true; });
        ResetTrnAudit();
        statement = dir.filePath("stmt.unp");
        QFile f(statement);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kStatement);
        // The payee the user means is found by the name typed; the search is recorded.
        frmMVTrn::Services().findPayee = [this](QString& text, int) {
            searched << text;
            if (!text.startsWith(QLatin1String("acme"), Qt::CaseInsensitive)) return 0;
            text = QStringLiteral("Acme Corp");
            return 1;
        };
        TrnEngineHooks().currentPayeeDisplayName = [] { return QStringLiteral("Acme Corp"); };
        TrnEngineHooks().currentPayeeNo = [] { return 7L; };
    }
    void TearDown() override {
        frmMVTrn::SetExitHandler(nullptr);
        frmMVTrn::Services().findPayee = nullptr;
        ResetTrnEngineHooks();
        TrnReaderHooks().showFileWindow = nullptr;
        ResetTrnAudit();
        ResetStmtContext();
        ResetTrnEngine();
        ReviewGrid().Reset();
        OptionsFileName = savedOptionsFile;
    }
    void Open(frmMVTrn& w) {
        const QString path = statement;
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

    QTemporaryDir dir;
    QString statement, savedOptionsFile;
    QStringList searched;
    desk::RecordingHelpViewer help;
    testsupport::AnsweringPrompter prompter;
};

TEST_F(MainWindowTyping, TypingIntoACompletedPayeeBoxReplacesTheName) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    Open(w);
    // The user types the start of a name; the payee list completes it.
    hands::TypeIntoCell(w.grdMVTrn, 0, ColPayee - 1, "acme");
    ASSERT_EQ(searched, QStringList{"acme"});
    EXPECT_EQ(GetTrnCell(ColPayee, 1), "Acme Corp");
    EXPECT_EQ(w.cboPayee->currentText(), "Acme Corp");
    // Typing on in the box replaces the completed name instead of running on after it.
    hands::Type(&w, "acme corp");
    EXPECT_EQ(w.cboPayee->currentText(), "acme corp");
    hands::Press(&w, Qt::Key_Return);
    EXPECT_EQ(searched.value(1), "acme corp");
    EXPECT_EQ(GetTrnCell(ColPayee, 1), "Acme Corp");
    // So does typing after coming back to the cell from another row, by a click on its box.
    hands::ClickCell(w.grdMVTrn, 1, ColMemo - 1);
    hands::TypeIntoCell(w.grdMVTrn, 0, ColPayee - 1, "acme", Qt::Key_unknown);
    EXPECT_EQ(w.cboPayee->currentText(), "acme");
}

TEST_F(MainWindowTyping, AllowEditingDataLetsTheMemoCellBeTyped) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    Open(w);
    ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Allow Editing Data"));
    ASSERT_TRUE(w.mnuAllowEdit->isChecked());
    hands::TypeIntoCell(w.grdMVTrn, 0, ColMemo - 1, "lunch");
    EXPECT_EQ(GetTrnCell(ColMemo, 1), "lunch");
    EXPECT_EQ(hands::CellShows(w.grdMVTrn, 0, ColMemo - 1), "lunch");
}

} // namespace
