// The price program on the demo, from its own start as the README runs it: the demo setup
// makes the books and settings, the start-up opens the file window on firm "CS" with the
// stored valuation date, and Load writes the demo's prices; the other two demo files (the
// comma-separated and the OFX one) load under their firms, and a date typed at the prompt
// lands on the demo entity's row.
#include "app/startup/price_startup.h"
#include "data/core/data_files.h"
#include "data/core/sql_connection.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/desktop/chooser.h"
#include "platform/vb/vb_clock.h"
#include "prices/price_update.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "program_runs.h"
#include "support/databases.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "ui/main/frmMVPrices.h"
#include "ui/toolkit/frmEditBox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace mv;

namespace {

class PriceDemoRoad : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        if (GetParam() == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), GetParam(), database_));
        InstallPriceProgramHooks();
        frmMVPrices::Services().endProgram = [this] { ++ended_; };
    }
    void TearDown() override {
        delete frmMVPrices::Current();
        frmMVPrices::Services() = frmMVPrices::ServicesSet();
        ResetSQLConnection();
        ResetProgramGlobals();
    }
    QByteArray PriceFile() {
        QFile f(PriceImportFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    QString EvalDate(long entity) {
        CheckConnection();
        db::Recordset rs(SQLConn());
        rs.Open("SELECT Last_Eval_Date FROM Entity WHERE Entity_No = " + QString::number(entity));
        if (rs.Eof() || rs.IsNull("Last_Eval_Date")) return "NULL";
        return rs.Value("Last_Eval_Date").toDate().toString(Qt::ISODate);
    }
    // A window of a new run of the program on the demo, with the firm stored before it.
    frmMVPrices* Run(const QString& firm) {
        if (!firm.isEmpty()) WriteChosenSetting(QMWinIniName(), "Maravel Prices", "Broker", firm);
        delete frmMVPrices::Current();
        EXPECT_TRUE(PriceStartUp("1 031726 1 qmsqlini=" + dir_.filePath("qmsql.ini")));
        return frmMVPrices::Current();
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    int ended_ = 0;
};

} // namespace

TEST_P(PriceDemoRoad, EveryDemoPriceFileLoadsOnTheFirstRun) {
    testsupport::ScopedPrompter prompter;
    const QString downloads = dir_.filePath("Downloads");
    const struct {
        const char* firm;
        const char* file;
        QByteArray prices;
    } cases[] = {
        {"", "CS031726.pri",
         "\"ACME\", 42.17 ,260317, 6 ,\"ACME CORP\"\r\n\"GLBX\", 118.5 ,260317, 6 ,\"GLOBEX INDEX FUND\"\r\n"
         "\"IBM\", 251.03 ,260317, 6 ,\"INTL BUSINESS MACHINES\"\r\n"},
        {"BAA", "BAAPRI_20260317.csv", "\"ACME\", 42.17 ,260317, 20 ,\r\n\"GLBX\", 118.5 ,260317, 20 ,\r\n"},
        {"OFX", "fx031726.ofx",
         "\"ACME\", 42.17 ,260317, 12 ,\"ACME Corp\"\r\n\"GLBX\", 118.5 ,260317, 12 ,\"Globex Index Fund\"\r\n"},
    };
    int runs = 0;
    for (const auto& c : cases) {
        frmMVPrices* w = Run(c.firm);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->txtMVPrices[0]->text(), "Mar 17 26") << c.file;
        EXPECT_EQ(w->lblFileName[0]->text(), downloads + "/" + c.file);
        prompter.Answer(vb::vbOK);
        QTest::mouseClick(w->cmdMVPrices[4], Qt::LeftButton);
        EXPECT_EQ(PriceFile(), c.prices) << c.file;
        EXPECT_EQ(ended_, ++runs) << c.file;
        // The user is told how many prices went where before the program ends.
        ASSERT_EQ(prompter.Boxes().size(), size_t(runs));
        EXPECT_EQ(prompter.LastBox().prompt, QString::number(c.prices.count("\r\n")) +
                                                 " prices written to the price import file:\r\n" +
                                                 PriceImportFilePath() + "\r\n\r\nValuation date: Mar 17 26\r\n" +
                                                 QString::number(c.prices.count("\r\n")) +
                                                 " prices dated Mar 17 26 (the valuation date)");
    }
    // A stored date is no typed one: the program never needed the books.
    EXPECT_FALSE(SQLConnected());
    EXPECT_EQ(EvalDate(1), "NULL");
}

TEST_P(PriceDemoRoad, ADateTypedAtThePromptLandsOnTheDemoEntity) {
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock{QDateTime(QDate(2026, 3, 18), QTime(9, 0))};
    desk::ScriptedChooser chooser;
    chooser.Install();
    chooser.OpenFile(std::nullopt);
    frmMVPrices* w = Run(QString());
    ASSERT_NE(w, nullptr);
    w->txtMVPrices[0]->setText(QString());
    w->lblFileName[0]->setText(dir_.filePath("Downloads/CS031726.pri"));
    QTimer answer;
    answer.setInterval(1);
    QString offered;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = dynamic_cast<frmEditBox*>(top); box && box->isVisible()) {
                offered = box->txtEditField[0]->text();
                box->txtEditField[0]->setText("Mar 16 26");
                box->cmdEditBox[1]->click();
            }
    });
    answer.start();
    prompter.Answer(vb::vbOK);
    w->mnuFileLoad->trigger();
    answer.stop();
    EXPECT_EQ(offered, "Mar 17 26"); // yesterday
    EXPECT_EQ(EvalDate(1), "2026-03-16");
    EXPECT_EQ(GetEvaluationDate(), "031626");
    // The lines carry their own date; the typed one is the valuation date of the books.
    EXPECT_TRUE(PriceFile().startsWith("\"ACME\", 42.17 ,260317, 6 ,"));
    EXPECT_EQ(ended_, 1);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("3 prices written to the price import file:"));
}

// The date box emptied and Load clicked: the open dialog comes first, and the file chosen there
// names a date, which the valuation-date question offers; the date confirmed is the one
// recorded on the demo entity's row and kept for the next start. Cancelled, nothing is loaded
// or recorded and the window stays.
TEST_P(PriceDemoRoad, ALoadWithTheDateBoxEmptiedAsksForTheDateOfTheFileChosen) {
    const struct {
        const char* what;
        bool confirm;
    } cases[] = {{"cancelled", false}, {"confirmed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(PriceImportFilePath());
        WriteChosenSetting(QMWinIniName(), "Maravel Prices", "EvaluationMMDDYY", "031726");
        testsupport::ScopedPrompter prompter;
        vb::FakeClock clock{QDateTime(QDate(2026, 3, 20), QTime(9, 0))};
        desk::ScriptedChooser chooser;
        chooser.Install();
        chooser.OpenFile(dir_.filePath("Downloads/CS031726.pri"));
        const int endedBefore = ended_;
        frmMVPrices* w = Run(QString());
        ASSERT_NE(w, nullptr);
        hands::Show(w);
        hands::TypeIntoField(w->txtMVPrices[0], "");
        QString offered;
        bool asked = false;
        hands::WhenShown("frmEditBox", [&](QWidget* box) {
            asked = true;
            auto* field = box->findChild<QLineEdit*>("txtEditField_0");
            ASSERT_NE(field, nullptr);
            offered = field->text();
            if (c.confirm) {
                hands::TypeIntoField(field, "Mar 16 26");
                EXPECT_TRUE(hands::ClickButton(box, "OK"));
            } else {
                EXPECT_TRUE(hands::ClickButton(box, "Cancel"));
            }
        });
        if (c.confirm) prompter.Answer(vb::vbOK); // the prices written
        ASSERT_TRUE(hands::ClickButton(w, w->cmdMVPrices[4]->objectName()));
        EXPECT_TRUE(asked);
        EXPECT_EQ(offered, "Mar 17 26"); // the date in the file's name
        if (c.confirm) {
            EXPECT_EQ(EvalDate(1), "2026-03-16");
            EXPECT_EQ(GetEvaluationDate(), "031626");
            EXPECT_TRUE(PriceFile().startsWith("\"ACME\", 42.17 ,260317, 6 ,"));
            EXPECT_EQ(ended_, endedBefore + 1);
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            EXPECT_TRUE(prompter.LastBox().prompt.startsWith("3 prices written to the price import file:"));
        } else {
            EXPECT_EQ(EvalDate(1), "NULL");
            EXPECT_EQ(GetEvaluationDate(), "031726");
            EXPECT_EQ(PriceFile(), "(none)");
            EXPECT_EQ(ended_, endedBefore);
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(prompter.Boxes().empty());
        }
    }
}

// By hand: each run starts from the program's own start, the user picks the firm from the file
// window's firm list, sees the demo's price file for the stored valuation date and clicks Load;
// the suite's price import file then holds the file's prices, one line per security.
TEST_P(PriceDemoRoad, EachDemoPriceFileIsLoadedUnderTheFirmPickedFromTheList) {
    testsupport::ScopedPrompter prompter;
    const QString downloads = dir_.filePath("Downloads");
    const struct {
        const char* firm; // as the firm list shows it
        const char* file;
        QByteArray lines;
    } cases[] = {
        {"Charles Schwab - Institutional", "CS031726.pri",
         "\"ACME\", 42.17 ,260317, 6 ,\"ACME CORP\"\r\n\"GLBX\", 118.5 ,260317, 6 ,\"GLOBEX INDEX FUND\"\r\n"
         "\"IBM\", 251.03 ,260317, 6 ,\"INTL BUSINESS MACHINES\"\r\n"},
        {"ByAllAccounts - Custodial Integrator", "BAAPRI_20260317.csv",
         "\"ACME\", 42.17 ,260317, 20 ,\r\n\"GLBX\", 118.5 ,260317, 20 ,\r\n"},
        {"(any other OFX/QFX broker)", "fx031726.ofx",
         "\"ACME\", 42.17 ,260317, 12 ,\"ACME Corp\"\r\n\"GLBX\", 118.5 ,260317, 12 ,\"Globex Index Fund\"\r\n"},
    };
    int runs = 0;
    for (const auto& c : cases) {
        QFile::remove(PriceImportFilePath());
        delete frmMVPrices::Current();
        ASSERT_TRUE(PriceStartUp("1 031726 1 qmsqlini=" + dir_.filePath("qmsql.ini")));
        frmMVPrices* w = frmMVPrices::Current();
        ASSERT_NE(w, nullptr);
        hands::Show(w);
        // The firm list: the firm's line clicked, then OK.
        bool picked = false;
        hands::WhenShown("frmListbox", [&](QWidget* box) {
            auto* list = box->findChild<QListWidget*>("lstListBox");
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == c.firm) {
                    hands::ClickCell(list, i, 0);
                    picked = hands::ClickButton(box, "OK");
                    return;
                }
            ADD_FAILURE() << "the firm list has no " << c.firm;
            hands::ClickButton(box, "Cancel");
        });
        ASSERT_TRUE(hands::ClickButton(w, w->cmdMVPrices[5]->objectName()));
        ASSERT_TRUE(picked) << c.firm;
        EXPECT_EQ(w->lblBroker->text(), c.firm);
        EXPECT_EQ(w->txtMVPrices[0]->text(), "Mar 17 26") << c.file;
        EXPECT_EQ(w->lblFileName[0]->text(), downloads + "/" + c.file);
        prompter.Answer(vb::vbOK);
        ASSERT_TRUE(hands::ClickButton(w, w->cmdMVPrices[4]->objectName()));
        EXPECT_EQ(PriceFile(), c.lines) << c.file;
        EXPECT_EQ(ended_, ++runs) << c.file;
        ASSERT_EQ(prompter.Boxes().size(), size_t(runs)) << prompter.LastBox().prompt.toStdString();
        EXPECT_TRUE(prompter.LastBox().prompt.contains(" written to the price import file:"));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PriceDemoRoad, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const ::testing::TestParamInfo<db::Engine>& info) {
                             return info.param == db::Engine::MariaDB ? std::string("MariaDB") : std::string("SQLite");
                         });
