// A seeded walk of account additions and renames through the chart's own add and rename
// paths, with names that share their beginnings, "/" qualifiers, blanks, accents, "ß" and any
// case: after each step no two accounts have one name, the account index is in name order,
// and every account is found by the chart's name search and by the account-finding service.
#include "accounts/chartwin/chart_edits.h"
#include "accounts/chartwin/chart_index_edits.h"
#include "accounts/select/act_find.h"
#include "accounts/select/act_list_table.h"
#include "chart_window_fixture.h"
#include "data/accounts/account_list_state.h"
#include "data/transactions/record_wrappers.h"
#include "platform/msgbox/msgbox.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class AccountNameWalk : public charttest::ChartWindowTest {
protected:
    void SetUp() override {
        ChartWindowTest::SetUp();
        // When the base fixture skips or fails, the test body will not run, so the settings are
        // left untouched.
        if (IsSkipped() || HasFatalFailure()) return;
        mv::SysSettings.fill(0);
        mv::SysSettings[96] = 1; // entries keep their case
        // The account list and the finder keep their state outside the fixture, so both are reset
        // before and after each test.
        mv::ResetActList();
        mv::ResetActFind();
    }
    void TearDown() override {
        mv::SysSettings[96] = 0;
        mv::ResetActList();
        mv::ResetActFind();
        ChartWindowTest::TearDown();
    }
    // Reads the chart and the index back from the tables, so the checks see what was stored and
    // not just what an edit left in memory.
    void Reload() {
        mv::LoadChartDataFromTables(chart, data);
        mv::LoadActIdx();
    }
    // Categories are the rows of group type 3. Rows count from 1, so 0 means not found.
    qint32 CategoryRow(qint32 code) const {
        for (qint32 i = 1; i <= mv::ChartCount(chart); ++i)
            if (chart.Group_Type[size_t(i)] == 3 && chart.Account_Code[size_t(i)] == code) return i;
        return 0;
    }
    // Accounts are the rows of group type 4 and up, with their number in Group_No.
    qint32 RowOfAccount(qint32 account) const {
        for (qint32 i = 1; i <= mv::ChartCount(chart); ++i)
            if (chart.Group_Type[size_t(i)] >= 4 && chart.Group_No[size_t(i)] == account) return i;
        return 0;
    }
    mv::COAIdxArrays chart;
    mv::ChartData data;
};

QString RandomName(QRandomGenerator& rng) {
    // The heads are chosen to collide: some begin others, and "Straße" in upper case becomes
    // "STRASSE", another head.
    static const QStringList heads = {"Cash",   "Cash Box", "Bank",   "Bank of America", "Banks", "Straße",
                                      "STRASSE", "Strasse Nord", "Bäckerei", "Zins", "Café", "Cafe"};
    static const QStringList quals = {"IRA", "ira", "Joint", "Roth IRA", "Maß"};
    QString name = heads[int(rng.bounded(heads.size()))];
    if (rng.bounded(3) == 0) name += rng.bounded(2) ? " Fund" : "  Fund";
    if (rng.bounded(2) == 0) name += "/" + quals[int(rng.bounded(quals.size()))];
    switch (rng.bounded(4)) {
    case 0: name = name.toUpper(); break;
    case 1: name = name.toLower(); break;
    default: break;
    }
    // Blanks at the ends must not make a new name; the walk trims both sides before it compares.
    if (rng.bounded(5) == 0) name = " " + name + " ";
    return name;
}

TEST_P(AccountNameWalk, AddsAndRenamesKeepOneAccountPerNameAndEveryNameFound) {
    // A new seed each run, shown with any failure; put that number here to repeat the walk.
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator rng(seed);
    Seed();
    Reload();
    // The small chart's index in name order.
    std::vector<qint32> byName(mv::ActIdxList.begin() + 1, mv::ActIdxList.begin() + 1 + mv::ActIdxList[0]);
    // Element 0 of the index is the count, so the copy starts at 1. Sorting uses the same key as
    // the checks below.
    std::sort(byName.begin(), byName.end(), [this](qint32 x, qint32 y) {
        return mv::ActNameKey(data.Account(x).name) < mv::ActNameKey(data.Account(y).name);
    });
    // Index_No counts from 1, so byName[0] goes to place 1. This changes only the table, hence the
    // second Reload.
    for (size_t i = 0; i < byName.size(); ++i)
        Exec(QString("UPDATE AccountIdx SET Account_No = %1 WHERE Entity_No = 1 AND Index_No = %2")
                 .arg(byName[i])
                 .arg(i + 1));
    Reload();
    for (int step = 0; step < 200; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const QString name = RandomName(rng);
        const qint32 count = mv::ActIdxList[0];
        // Below three accounts it always adds; otherwise three steps in five add and two rename.
        const bool add = count < 3 || rng.bounded(5) < 3;
        const qint32 renamed = add ? 0 : mv::ActIdxList[size_t(rng.bounded(quint32(count))) + 1];
        bool taken = false;
        for (qint32 i = 1; i <= count; ++i) {
            const qint32 a = mv::ActIdxList[size_t(i)];
            // A plain scan works out the expected outcome without the searches under test. The
            // renamed account is left out, since its own name is no clash; for an addition renamed
            // is 0 and nobody is left out.
            if (a != renamed && mv::ActNameKey(data.Account(a).name.trimmed()) == mv::ActNameKey(name.trimmed()))
                taken = true;
        }
        boxes.Clear();
        if (taken) boxes.Answer(vb::vbOK); // "already exists."
        mv::ChartEditResult r;
        if (add) {
            qint32 number = 0;
            r = mv::ChartAddAccount(chart, data, CategoryRow(1100), name, number);
        } else {
            r = mv::ChartRenameAccount(chart, data, RowOfAccount(renamed), name);
        }
        // No answer left over means that the refusal box was really shown when the name was taken.
        ASSERT_EQ(boxes.PendingAnswers(), 0u) << name.toStdString();
        if (taken) {
            EXPECT_EQ(r, mv::ChartEditResult::Refused) << name.toStdString();
        } else if (add) {
            EXPECT_EQ(r, mv::ChartEditResult::Done) << name.toStdString();
        }
        // What the chart window tells the account list after its change.
        if (r == mv::ChartEditResult::Done) {
            if (add)
                mv::ActListChanged();
            else
                mv::InvalidateActList();
        }
        Reload();

        const qint32 n = mv::ActIdxList[0];
        QString previous;
        for (qint32 i = 1; i <= n; ++i) {
            const QString key = mv::ActNameKey(data.Account(mv::ActIdxList[size_t(i)]).name.trimmed());
            // Strictly less: equal keys fail too, so one pass proves both the order and that no
            // name occurs twice.
            EXPECT_LT(previous.toStdString(), key.toStdString()) << "index out of name order, or two of a name";
            previous = key;
        }
        for (qint32 i = 1; i <= n; ++i) {
            const qint32 a = mv::ActIdxList[size_t(i)];
            const QString stored = data.Account(a).name.trimmed();
            SCOPED_TRACE(stored.toStdString());
            // The search gives the place in the index, not the account number.
            EXPECT_EQ(mv::FindActNameInIdx(data, mv::ActIdxList, stored), i);
            // Typed in any case (the entries keep theirs).
            QString typed = rng.bounded(3) == 0 ? stored.toUpper() : rng.bounded(2) ? stored.toLower() : stored;
            qint32 mode = -1;
            // A stored "Straße" may be typed as "STRASSE" here and must still lead to the same
            // place, with CurAct set to its account.
            EXPECT_EQ(mv::FindActExact(typed, mode), i);
            EXPECT_EQ(mv::CurAct.Account_No, a);
            qint32 result = 0;
            EXPECT_GT(mv::FindActbyName(stored, result), 0);
        }
        // Later steps build on this state, so the walk ends at the first step that fails.
        if (HasFailure()) return;
    }
}

// Instantiates the parameterised walk for the database engines.
MARAVEL_DB_ENGINES(AccountNameWalk);

} // namespace
