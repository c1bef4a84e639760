// A seeded walk of user steps through the Chart of Accounts window on a small chart: node
// clicks, the grid's timer, header sorts, typing in any column, drop-downs opened and closed,
// Esc, Enter, Tab, Delete, Copy and Paste, F5. After every step: no account but the one the
// step aimed at changed in the database, the chart index and the account index are whole and
// in order, no two accounts share a name, and the grid shows what is stored.
#include "coa_window_fixture.h"

#include "accounts/chart/report_sections.h"
#include "data/accounts/account_classes.h"
#include "platform/desktop/clipboard.h"
#include "support/answering_prompter.h"

#include <QComboBox>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlRecord>

#include <map>

using coatest::COAWindowTest;

namespace {

class COAWalkTest : public COAWindowTest {
protected:
    // What is stored of each account, by number (the net-worth account 0 left out: every
    // starting balance moves it).
    std::map<int, QString> Snapshot() {
        std::map<int, QString> out;
        QSqlQuery a = Conn().Run(
            "SELECT Account_No, Account_Name, Account_Code, Format_Type, Start_Date, Delete_Date, Account_Desc, "
            "Proceeds, Last_Check_No, Date_Acquired, Date_Sold FROM Accounts WHERE Entity_No=1 AND Account_No>0");
        while (a.next()) {
            QStringList fields;
            for (int i = 1; i < 11; ++i)
                fields << a.value(i).toString().trimmed();
            out[a.value(0).toInt()] = fields.join('|');
        }
        QSqlQuery b = Conn().Run("SELECT * FROM Balances WHERE Entity_No=1 AND Account_No>0 AND Yr=2026");
        while (b.next()) {
            QStringList fields;
            for (int i = 0; i < b.record().count(); ++i)
                fields << b.value(i).toString();
            out[b.value("Account_No").toInt()] += "#" + fields.join('|');
        }
        QSqlQuery c = Conn().Run(
            "SELECT Group_No, Tax_Code, Pass, Account_Code FROM COAIdx WHERE Entity_No=1 AND Group_Type=4 AND Index_No>0");
        while (c.next())
            out[c.value(0).toInt()] +=
                QString("@%1|%2|%3").arg(c.value(1).toString(), c.value(2).toString(), c.value(3).toString());
        return out;
    }
    // The account the grid row shows (0 for none).
    int AccountOfRow(int row) {
        if (row < 1 || row > edit->FilledRows()) return 0;
        const qint32 p = qint32(edit->grdAcct.RowData(row).toLongLong());
        const mv::COAIdxArrays& c = edit->Chart();
        if (p < 1 || p > mv::ChartCount(c) || c.Group_Type[size_t(p)] < 4) return 0;
        return c.Group_No[size_t(p)];
    }
    QStringList VisibleCols() {
        QStringList out;
        for (int c = 1; c <= 25; ++c)
            if (!View()->isColumnHidden(c - 1)) out << QString::number(c);
        return out;
    }

    void CheckInvariants(const std::map<int, QString>& before, const QSet<int>& aimed, const QString& step) {
        SCOPED_TRACE(step.toStdString());
        const std::map<int, QString> after = Snapshot();
        for (const auto& [account, stored] : before) {
            if (aimed.contains(account)) continue;
            auto it = after.find(account);
            ASSERT_NE(it, after.end()) << "account " << account << " disappeared";
            ASSERT_EQ(it->second, stored) << "account " << account << " changed without being aimed at";
        }
        ExpectIndexWhole("COAIdx", "Account_Code");
        ExpectIndexWhole("AccountIdx", "Account_No");
        ExpectAccountIndexSorted();
        ASSERT_EQ(Value("SELECT COUNT(*) FROM (SELECT UPPER(Account_Name) AS n FROM Accounts WHERE Entity_No=1 "
                        "AND Account_No>0 GROUP BY UPPER(Account_Name) HAVING COUNT(*)>1) d"),
                  0)
            << "two accounts share a name";
        if (HasFailure()) return;
        // What the grid shows is what is stored (the cell being edited aside).
        const bool editing = hands::CellEditor(View()) != nullptr;
        for (int r = 1; r <= edit->FilledRows(); ++r) {
            const int account = AccountOfRow(r);
            if (account <= 0) continue;
            auto shown = [&](int col) { return edit->grdAcct.CellText(col, r).trimmed(); };
            auto skip = [&](int col) {
                return editing && edit->grdAcct.ActiveRow() == r && edit->grdAcct.ActiveCol() == col;
            };
            QSqlQuery q = Conn().Run(QString("SELECT Account_Name, Account_Code, Account_Desc FROM Accounts WHERE "
                                             "Entity_No=1 AND Account_No=%1")
                                         .arg(account));
            ASSERT_TRUE(q.next());
            const int code = q.value(1).toInt();
            if (!skip(1)) ASSERT_EQ(shown(1), q.value(0).toString().trimmed()) << "row " << r;
            ASSERT_EQ(shown(2), QString::number(account)) << "row " << r;
            if (mv::IsIncExpCode(code)) continue;
            if (!skip(25)) ASSERT_EQ(shown(25), q.value(2).toString().trimmed()) << "row " << r;
            const double sign = mv::IsCreditClassCode(code) ? -1 : 1;
            const double balance =
                Number(QString("SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Account_No=%1 AND Yr=2026").arg(account));
            if (!skip(3)) ASSERT_NEAR(shown(3).remove(',').toDouble(), sign * balance, 0.005) << "row " << r;
            const qlonglong pass = Value(
                QString("SELECT Pass FROM COAIdx WHERE Entity_No=1 AND Group_Type=4 AND Group_No=%1").arg(account));
            if (!skip(8)) ASSERT_EQ(shown(8), mv::SectionName(qint16(pass)).trimmed()) << "row " << r;
        }
    }

    void Walk(quint32 seed, int steps) {
        SeedSorted();
        Exec("INSERT INTO Entity (Entity_No, Year_List) VALUES (1, '2025|2026|2027')");
        testsupport::AnsweringPrompter answers;
        auto& w = OpenEdit();
        hands::Show(&w);
        QRandomGenerator random(seed);
        auto pick = [&random](const QStringList& items) { return items.at(int(random.bounded(quint32(items.size())))); };
        const QStringList names = {"ALPHA", "BRAVO", "CHARLIE", "Delta Fund", "Echo/JOINT", "CASH", "Savings/JOINT"};
        const QStringList numbers = {"12.34", "-5", "0", "1000", "=10*3", "abc", "250.50", "7"};
        const QStringList dates = {"03/15/2026", "12/31/2025", "01/01/2027"};
        const QStringList texts = {"note", "a longer description of the account", "x"};
        for (int i = 1; i <= steps && !HasFailure(); ++i) {
            const std::map<int, QString> before = Snapshot();
            QSet<int> aimed;
            aimed << AccountOfRow(w.grdAcct.ActiveRow());
            const int kind = int(random.bounded(10u));
            const int rows = w.FilledRows();
            const int row = rows > 0 ? 1 + int(random.bounded(quint32(rows))) : 0;
            const int col = pick(VisibleCols()).toInt();
            QString step = QString("seed %1 step %2: ").arg(seed).arg(i);
            if (kind == 0 || rows == 0) {
                QTreeWidgetItem* node = w.tvwCOA->Node(1 + int(random.bounded(quint32(w.tvwCOA->NodeCount()))));
                step += "click node " + node->text(0);
                hands::ClickTreeItem(w.tvwCOA, node);
                if (random.bounded(2u)) ElapseGridTimer();
            } else if (kind == 1) {
                step += "the grid timer";
                ElapseGridTimer();
            } else if (kind == 2) {
                step += QString("sort on column %1").arg(col);
                hands::DoubleClickHeader(View(), col - 1);
            } else if (kind <= 5) {
                aimed << AccountOfRow(row);
                ClickGrid(col, row);
                if (w.grdAcct.CellTypeAt(col, row) == vb::CellTypeComboBox) {
                    const QStringList items = hands::CellDropDownItems(View(), row - 1, col - 1);
                    if (!items.isEmpty()) {
                        const QString item = pick(items);
                        step += QString("pick '%1' in row %2 column %3").arg(item).arg(row).arg(col);
                        hands::PickFromCellDropDown(View(), row - 1, col - 1, item);
                    }
                } else {
                    QString text;
                    if (col == 1) text = pick(names);
                    else if (col == 16 || col == 19 || col == 23) text = pick(dates);
                    else if (col == 25) text = pick(texts);
                    else text = pick(numbers);
                    const Qt::Key end = QList<Qt::Key>{Qt::Key_Return, Qt::Key_Tab, Qt::Key_Escape}.at(
                        int(random.bounded(3u)));
                    step += QString("type '%1' in row %2 column %3, then key %4").arg(text).arg(row).arg(col).arg(end);
                    hands::ReplaceInCell(View(), row - 1, col - 1, text, end);
                }
            } else if (kind == 6) {
                aimed << AccountOfRow(row);
                step += QString("open and close the list in row %1 column %2").arg(row).arg(col);
                ClickGrid(col, row);
                if (w.grdAcct.CellTypeAt(col, row) == vb::CellTypeComboBox) {
                    hands::DoubleClickCell(View(), row - 1, col - 1);
                    if (auto* cb = qobject_cast<QComboBox*>(hands::CellEditor(View()))) {
                        cb->showPopup();
                        hands::Settle();
                        QTest::keyClick(cb->view(), Qt::Key_Escape);
                    }
                }
                ClickGrid(pick(VisibleCols()).toInt(), row);
            } else if (kind == 7) {
                aimed << AccountOfRow(row);
                const Qt::Key key = random.bounded(2u) ? Qt::Key_Escape : Qt::Key_Delete;
                step += QString("key %1 in row %2 column %3").arg(key).arg(row).arg(col);
                ClickGrid(col, row);
                QTest::keyClick(View(), key);
            } else if (kind == 8) {
                const int to = 1 + int(random.bounded(quint32(rows)));
                const int toCol = pick(VisibleCols()).toInt();
                aimed << AccountOfRow(to);
                step += QString("copy row %1 column %2, paste in row %3 column %4").arg(row).arg(col).arg(to).arg(toCol);
                ClickGrid(col, row);
                QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
                ClickGrid(toCol, to);
                QTest::keyClick(View(), Qt::Key_V, Qt::ControlModifier);
            } else {
                step += "F5";
                hands::Press(&w, Qt::Key_F5);
            }
            hands::Settle();
            aimed << AccountOfRow(w.grdAcct.ActiveRow());
            CheckInvariants(before, aimed, step);
            if (HasFailure()) ADD_FAILURE() << "the walk failed at " << step.toStdString() << " (seed " << seed << ")";
        }
    }
};

} // namespace

// Seeds of their own: MARAVEL_WALK_SEED=n runs the walk once more with that seed.
TEST_P(COAWalkTest, AWalkOfUserStepsKeepsTheChartWhole) {
    for (quint32 seed : {57u, 2026u, 424242u}) {
        SCOPED_TRACE(seed);
        Walk(seed, 200);
        if (HasFailure()) return;
        edit.reset();
        for (const char* table : {"COAIdx", "COA", "Accounts", "AccountIdx", "Balances", "Entity"})
            Exec(QString("DELETE FROM %1").arg(table));
        mv::CurCOAIdx = mv::COAIdxArrays{};
        mv::ActIdxList.clear();
    }
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED")) Walk(quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")), 300);
}

INSTANTIATE_TEST_SUITE_P(Engines, COAWalkTest, ::testing::Values(db::Engine::SQLite), ::testsupport::EngineParamName);
