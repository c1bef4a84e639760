#pragma once
// The Chart of Accounts window opened on the small test chart, with the hands a user has:
// clicks on tree nodes and grid cells, typing, the drop-downs, and reads of what is stored.
#include "accounts/chartwin/frmCOA.h"
#include "accounts/select/frmActBox.h"
#include "chart_window_fixture.h"
#include "platform/grid/grid_views.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "ui/toolkit/dialog_driver.h"
#include "users/user_profiles.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <memory>

namespace coatest {

using namespace charttest;
using mv::ChartTree;

class COAWindowTest : public ChartWindowTest {
protected:
    mv::frmCOA& OpenEdit() {
        edit = std::make_unique<mv::frmCOA>();
        edit->resize(1100, 700);
        edit->show();
        QApplication::processEvents();
        return *edit;
    }
    // The default chart with its account index in name order, as the program keeps it.
    void SeedSorted(const std::vector<Row>& rows = DefaultChart()) {
        Seed(rows);
        QSqlQuery q = Conn().Run("SELECT Account_No, Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No>0");
        QList<QPair<QString, int>> names;
        while (q.next())
            names.append({q.value(1).toString().trimmed().toUpper(), q.value(0).toInt()});
        std::sort(names.begin(), names.end());
        Exec("DELETE FROM AccountIdx WHERE Entity_No=1 AND Index_No>0");
        for (int i = 0; i < names.size(); ++i)
            Exec(QString("INSERT INTO AccountIdx (Entity_No,Account_No,Index_No) VALUES (1,%1,%2)")
                     .arg(names[i].second)
                     .arg(i + 1));
        mv::LoadActIdx();
    }
    void TearDown() override {
        edit.reset();
        mv::ResetUserProfiles();
        ChartWindowTest::TearDown();
    }
    QTreeWidgetItem* EditNode(const QString& key) { return edit->tvwCOA->NodeByKey(key); }
    void Click(const QString& key) {
        QTreeWidgetItem* node = EditNode(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        edit->tvwCOA->scrollToItem(node);
        QTest::mouseClick(edit->tvwCOA->viewport(), Qt::LeftButton, {},
                          edit->tvwCOA->visualItemRect(node).center());
    }
    // Presses on the selected account and lets go over the target node.
    void Drag(const QString& from, const QString& to) {
        Click(from);
        QTreeWidgetItem* a = EditNode(from);
        QTest::mousePress(edit->tvwCOA->viewport(), Qt::LeftButton, {}, edit->tvwCOA->visualItemRect(a).center());
        QTreeWidgetItem* b = EditNode(to);
        ASSERT_NE(b, nullptr) << to.toStdString();
        edit->tvwCOA->scrollToItem(b);
        QTest::mouseRelease(edit->tvwCOA->viewport(), Qt::LeftButton, {}, edit->tvwCOA->visualItemRect(b).center());
    }
    qlonglong Value(const QString& sql) {
        QSqlQuery q = Conn().Run(sql);
        return q.next() ? q.value(0).toLongLong() : -999999;
    }
    double Number(const QString& sql) {
        QSqlQuery q = Conn().Run(sql);
        return q.next() ? q.value(0).toDouble() : -999999;
    }
    QString Text(const QString& sql) {
        QSqlQuery q = Conn().Run(sql);
        return q.next() ? q.value(0).toString().trimmed() : QStringLiteral("<none>");
    }
    // Rows of an ordered index: count in row 0 equal to the rows, positions 1..n without gaps.
    void ExpectIndexWhole(const QString& table, const QString& countColumn) {
        const qlonglong count = Value(QString("SELECT %1 FROM %2 WHERE Entity_No=1 AND Index_No=0").arg(countColumn, table));
        EXPECT_EQ(Value(QString("SELECT COUNT(*) FROM %1 WHERE Entity_No=1 AND Index_No>0").arg(table)), count) << table.toStdString();
        EXPECT_EQ(Value(QString("SELECT COUNT(DISTINCT Index_No) FROM %1 WHERE Entity_No=1 AND Index_No BETWEEN 1 AND %2")
                            .arg(table)
                            .arg(count)),
                  count)
            << table.toStdString();
    }
    // The names in AccountIdx order are sorted (upper-cased).
    void ExpectAccountIndexSorted() {
        QSqlQuery q = Conn().Run(
            "SELECT a.Account_Name FROM AccountIdx i JOIN Accounts a ON a.Entity_No=i.Entity_No AND "
            "a.Account_No=i.Account_No WHERE i.Entity_No=1 AND i.Index_No>0 ORDER BY i.Index_No");
        QString previous;
        while (q.next()) {
            const QString name = q.value(0).toString().trimmed().toUpper();
            EXPECT_LE(previous, name) << "AccountIdx out of name order at " << name.toStdString();
            previous = name;
        }
    }
    void AddThroughBox(const QString& name) {
        acts.Then([name](mv::frmActBox* box) {
            box->cboActBox->setEditText(name);
            QTest::mouseClick(box->cmdActBox[4], Qt::LeftButton);
        });
        edit->mnuAdd->trigger();
    }
    // The tree's label editor now open (closed editors linger until deleted).
    QLineEdit* Editor() {
        QLineEdit* open = nullptr;
        for (QLineEdit* e : edit->tvwCOA->findChildren<QLineEdit*>())
            if (e->isVisible()) open = e;
        return open;
    }
    int GridRowOf(const QString& name) {
        for (int r = 1; r <= edit->grdAcct.MaxRows(); ++r)
            if (edit->grdAcct.CellText(1, r).trimmed() == name) return r;
        return 0;
    }
    // What the grid's editor hands the grid when a cell is committed, for the handler's own
    // refusals in columns the view does not offer the user (hidden for want of the right).
    void CommitCellValue(int col, int row, const QString& text) {
        edit->grdAcct.MoveActiveCell(col, row);
        QAbstractItemModel* model = edit->grdAcctView->model();
        model->setData(model->index(row - 1, col - 1), text, Qt::EditRole);
    }
    // The user replaces what the cell holds and presses Enter; a drop-down cell is chosen from
    // its list. A hidden column is shown first, as the user would from Options.
    void TypeInCell(int col, int row, const QString& text) {
        if (!edit->isVisible()) hands::Show(edit.get());
        if (View()->isColumnHidden(col - 1))
            ShowColumn(View()->model()->headerData(col - 1, Qt::Horizontal).toString());
        hands::ClickCell(View(), row - 1, col - 1);
        if (edit->grdAcct.CellTypeAt(col, row) == vb::CellTypeComboBox) {
            ASSERT_TRUE(hands::PickFromCellDropDown(View(), row - 1, col - 1, text)) << text.toStdString();
        } else {
            hands::ReplaceInCell(View(), row - 1, col - 1, text);
        }
        hands::Settle();
    }

    // Signs Bob on: the chart's Change and Delete rights and the balance columns (view and
    // change) denied.
    void SignOnWithoutBalances() { SignOnBob("Qualifiers=407,1,-1\r\n"); }
    // Signs Bob on with the catalogue's rights; `qualifiers` is its line for function 407.
    void SignOnBob(const QByteArray& qualifiers) {
        QFile catalogue(ProgramFolder() + "/Userprofile.ini");
        ASSERT_TRUE(catalogue.open(QIODevice::WriteOnly));
        catalogue.write("[Last Updated]\r\nVersion=2.0\r\n[Accounts]=400\r\nInfo=401,1,-1\r\nBalances=402,0,-1\r\n"
                        "Tax Codes=404,1,-1\r\n" + qualifiers + "Chart=408,0,-1\r\n");
        catalogue.close();
        mv::ResetUserProfiles();
        mv::SetAdminPassword("Boss");
        ASSERT_TRUE(mv::CreateUserProfiles());
        mv::AddNewUserColumns();
        const long bob = mv::EditUserCol();
        mv::SetUserNameofCol(mv::PermissionGrid(), bob, "Bob");
        mv::SetCurUser("Bob", bob);
    }

    // The 100 ms refill after a node click, as the clock would run it.
    void ElapseGridTimer() {
        edit->FireGridTimer();
        hands::Settle();
    }
    QTableView* View() { return edit->grdAcctView; }
    // View coordinates of a grid cell (grid row and column are 1-based).
    void ClickGrid(int col, int row) { hands::ClickCell(View(), row - 1, col - 1); }
    void TypeGrid(int col, int row, const QString& text, Qt::Key end = Qt::Key_Return) {
        hands::TypeIntoCell(View(), row - 1, col - 1, text, end);
    }
    void ShowColumn(const QString& caption) {
        ASSERT_TRUE(hands::ClickMenu(edit.get(), "Options|Show Columns|" + caption)) << caption.toStdString();
    }

    std::unique_ptr<mv::frmCOA> edit;
    dialogtest::Driver<mv::frmActBox> acts;
};


} // namespace coatest
