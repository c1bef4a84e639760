// What the start-up installs beside the hooks: the entity's fiscal calendar behind the date
// texts, and both code tables of the engine.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/trn_codes.h"
#include "shell/calendar.h"
#include "shell/date_texts.h"
#include "shell/forms.h"
#include "support/core_db.h"
#include "support/scripted.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/forms_list.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QWidget>

#include <gtest/gtest.h>

using namespace mv;

namespace {

class StartupCalendar : public testsupport::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        frmMVTrn::SetExitHandler([] {});
        InstallProgramHooks();
        // No file window: the start-up leaves the main window without a statement.
        TrnReaderHooks().showFileWindow = nullptr;
        // A fiscal year from April.
        Exec("INSERT INTO Entity (Entity_No, Entity_Name, Calendar, Active_Month, Start_Month, End_Month) "
             "VALUES (1, 'April Books', 'AprMayJunJulAugSepOctNovDecJanFebMar2026', 1, 1, 12)");
        Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
             "VALUES (1, 5, 'Broker Cash', 1000, 44)");
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 1, 0)");
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 5, 1)");
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        frmMVTrn::SetExitHandler(nullptr);
        ResetCalendar();
        CoreDbTest::TearDown();
    }
    QString Line(const QString& words) const {
        return words + " \"qmsqlini=" + ProgramFolder() + "/qmsql.ini\"";
    }
};

} // namespace

TEST_P(StartupCalendar, DateTextsFollowTheEntitysFiscalCalendar) {
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(StartUp(Line("5 1 1 2026")));
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(DateFiscalMonths(), "AprMayJunJulAugSepOctNovDecJanFebMar2026");
    // Fiscal month 1 is April: the month names of messages count from there.
    EXPECT_EQ(FiscalMonthAbbr(0), "Apr");
    EXPECT_EQ(FiscalMonthAbbr(11), "Mar");
    // A date typed without a year takes the entity's year, not a built-in one.
    QString typed = "Jan";
    EXPECT_TRUE(ValidateMonDY(typed));
    EXPECT_EQ(typed, "Jan 01 26");
    EXPECT_EQ(YearLabelOfFiscalMonths(DateFiscalMonths()), "26-27");
}

TEST_P(StartupCalendar, BothCodeTablesAreLoaded) {
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(StartUp(Line("5 1 1 2026")));
    for (int i = 1; i <= 8; ++i)
        EXPECT_FALSE(SourceCode(i).trimmed().isEmpty()) << i;
}

// A number typed into a text box is read by the toolkit's reader of typed amounts, which
// follows the user's locale (and only what the user types does).
TEST_P(StartupCalendar, TypedNumbersGoThroughTheToolkitReader) {
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(StartUp(Line("5 1 1 2026")));
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QLineEdit box;
    box.setText("1.234,50");
    EXPECT_EQ(TxtNumberValue(&box), 1234.5);
    box.setText("(12,50)");
    EXPECT_EQ(TxtNumberValue(&box), -12.5);
    QLocale::setDefault(before);
    EXPECT_TRUE(prompter.Boxes().empty());
}

MARAVEL_DB_ENGINES(StartupCalendar);
