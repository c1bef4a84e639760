/*
 * Puts one entity's accounts into a test database and clears the selection's shared globals before
 * and after each test. Seed inserts the accounts, then writes their index in name order and loads
 * it into ActIdxList. An account added later with AddAccount is not in the index until BuildIndex
 * runs again. For that purpose the fixture remembers what it has inserted.
 */
#pragma once
// A test database with an entity's accounts and their index in name order, reached the way
// the program reaches it; the account selection's state is reset around each test.
#include "accounts/select/act_find.h"
#include "accounts/select/act_list.h"
#include "accounts/select/act_list_table.h"
#include "accounts/select/select_rights.h"
#include "data/accounts/account_index.h"
#include "data/transactions/record_wrappers.h"
#include "qualifiers/acct_qualifier.h"
#include "shell/globals.h"
#include "support/core_db.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace selecttest {

// The arguments go by position, so a test can write an account in one line and stop after the last
// value it needs. Empty text and empty dates become NULL in the table.
struct Acct {
    Acct(int no_, QString name_, int code_ = 100, int format_ = 1, QString desc_ = QString(), double qty_ = 0,
         double taxBasis_ = 0, QString dateAcq_ = QString(), QString startDate_ = QString(),
         QString deleteDate_ = QString())
        : no(no_), name(std::move(name_)), code(code_), format(format_), desc(std::move(desc_)), qty(qty_),
          taxBasis(taxBasis_), dateAcq(std::move(dateAcq_)), startDate(std::move(startDate_)),
          deleteDate(std::move(deleteDate_)) {}
    int no;
    QString name;
    int code = 100;
    int format = 1;
    QString desc;
    double qty = 0;
    double taxBasis = 0; // dollars
    QString dateAcq;     // yyyy-mm-dd
    QString startDate, deleteDate;
};

class SelectDbTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns here like a normal end, so it has to
        // be asked for before the globals are touched.
        if (IsSkipped() || HasFatalFailure()) return;
        mv::CurEntityNo = 1;
        mv::CurYear = 2004;
        mv::CurMonthNo = 1;
        mv::SysSettings.fill(0);
        ResetAll();
    }
    void TearDown() override {
        ResetAll();
        CoreDbTest::TearDown();
    }
    static void ResetAll() {
        mv::ResetActList();
        mv::ResetActFind();
        mv::ResetActListDriver();
        mv::ResetAcctQualifier();
        mv::AccountSelectRights() = mv::AccountSelectRightsSet();
        mv::ActIdxList.clear();
        mv::CurAct = mv::AccountRec();
    }

    void AddAccount(const Acct& a) {
        // Text goes between the quotes as it is, so seeded values must not contain a single quote.
        auto text = [](const QString& t) { return t.isEmpty() ? QString("NULL") : "'" + t + "'"; };
        // %7 is used twice: the one basis given fills both Tax_Basis and Cost_Basis.
        Exec(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type, "
                     "Account_Desc, Qty, Tax_Basis, Cost_Basis, Date_Acquired, Start_Date, Delete_Date) "
                     "VALUES (1, %1, '%2', %3, %4, %5, %6, %7, %7, %8, %9, %10)")
                 .arg(a.no)
                 .arg(a.name)
                 .arg(a.code)
                 .arg(a.format)
                 .arg(text(a.desc))
                 .arg(a.qty)
                 .arg(a.taxBasis)
                 .arg(text(a.dateAcq), text(a.startDate), text(a.deleteDate)));
        accounts_.push_back(a);
    }
    void AddAccounts(const std::vector<Acct>& list) {
        for (const auto& a : list)
            AddAccount(a);
    }
    // Writes AccountIdx in upper-cased name order and loads ActIdxList.
    void BuildIndex() {
        // A copy is sorted, so accounts_ keeps the order of insertion, and the stable sort leaves
        // equal names in that order.
        std::vector<Acct> sorted = accounts_;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Acct& x, const Acct& y) { return x.name.toUpper() < y.name.toUpper(); });
        Exec("DELETE FROM AccountIdx WHERE Entity_No = 1");
        // Row 0 of the index holds the count in Account_No: with eight accounts it is 8, and the
        // accounts follow at 1 to 8.
        Exec(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, 0)")
                 .arg(sorted.size()));
        int position = 0;
        for (const auto& a : sorted)
            Exec(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, %2)")
                     .arg(a.no)
                     .arg(++position));
        mv::LoadActIdx();
    }
    void Seed(const std::vector<Acct>& list) {
        AddAccounts(list);
        BuildIndex();
    }
    static QString CurName() { return mv::CurAct.Account_Name.trimmed(); }

private:
    std::vector<Acct> accounts_;
};

} // namespace selecttest
