#include "data/accounts/account_index.h"
#include "data/transactions/record_wrappers.h"
#include "shell/numbers.h"
#include "platform/msgbox/msgbox.h"
#include "support/scripted.h"
#include "trn_test_support.h"

#include <gtest/gtest.h>

using namespace mv;

class RecordWrappers : public TrnDbTest {
protected:
    void SetUp() override {
        TrnDbTest::SetUp();
        CurAct = AccountRec();
    }
    // An account written through the wrappers with balances, budgets and a payment.
    void Store(qint32 number, qint32 code) {
        CurAct = AccountRec();
        CurAct.Account_No = number;
        CurAct.Account_Code = code;
        CurAct.Account_Name = "Account " + QString::number(number);
        CurAct.BalanceKind = 4;
        for (int m = 0; m <= 12; ++m) {
            CurAct.Balance[m] = 100 * (m + 1);
            if (code >= 20000) CurAct.Budget[m] = m == 0 ? 0 : 10 * m;
        }
        if (code < 20000) CurAct.Budget[0] = 555; // tax basis
        CurAct.Payment = 4200;
        ASSERT_TRUE(ACTFileWrite());
    }
};

TEST_P(RecordWrappers, KindFourKeepsThePaymentOfAnIncomeOrExpenseAccount) {
    Store(57, 30100);
    CurAct = AccountRec();
    CurAct.Account_No = 57;
    CurAct.BalanceKind = 4;
    ACTFileRead();
    EXPECT_EQ(CurAct.Account_Name.size(), 255);
    EXPECT_EQ(CurAct.Account_Name.trimmed(), "Account 57");
    EXPECT_EQ(CurAct.Payment, 4200);
    EXPECT_EQ(CurAct.Budget[3], 30);
    EXPECT_EQ(CurAct.Balance[12], 1300);
    CurAct.Payment = 9900;
    ASSERT_TRUE(ACTFileWrite());
    CurAct.Payment = 0;
    ACTFileRead();
    EXPECT_EQ(CurAct.Payment, 9900);
}

TEST_P(RecordWrappers, KindsChooseWhatIsReadAndKindTwoOfAnAssetStoresThePayment) {
    Store(12, 1000);
    CurAct = AccountRec();
    CurAct.Account_No = 12;
    CurAct.BalanceKind = 1;
    CurAct.Balance[5] = 7;
    CurAct.Payment = 3;
    ACTFileRead();
    EXPECT_EQ(CurAct.Balance[5], 7); // account row only
    EXPECT_EQ(CurAct.Payment, 3);
    EXPECT_EQ(CurAct.Budget[0], 555);
    CurAct.BalanceKind = 2;
    ACTFileRead();
    EXPECT_EQ(CurAct.Payment, 4200);
    EXPECT_EQ(CurAct.Budget[0], 555); // the account amounts stay
    CurAct.Payment = 100;
    CurAct.Balance[1] = -1;
    ASSERT_TRUE(ACTFileWrite()); // kind 5: the payment only
    CurAct.BalanceKind = 4;
    ACTFileRead();
    EXPECT_EQ(CurAct.Payment, 100);
    EXPECT_EQ(CurAct.Balance[1], 200);
}

TEST_P(RecordWrappers, ReadPeriodsReversesCreditClassSigns) {
    Store(20, 20000);
    ACTFileReadPeriods(20);
    EXPECT_EQ(CurAct.Balance[0], -100);
    EXPECT_EQ(CurAct.Balance[12], -1300);
    EXPECT_EQ(CurAct.Budget[2], -20);
    EXPECT_EQ(CurAct.Payment, -4200);
    Store(10, 10000);
    ACTFileReadPeriods(10);
    EXPECT_EQ(CurAct.Balance[3], -400);
    EXPECT_EQ(CurAct.Payment, -4200);
    EXPECT_EQ(CurAct.Budget[0], -555);
    Store(30, 30000);
    ACTFileReadPeriods(30);
    EXPECT_EQ(CurAct.Balance[3], 400);
}

TEST_P(RecordWrappers, TransactionWrappersForwardInTheCurrentYear) {
    ASSERT_TRUE(TRNFileWrite(3, 7, 0, 0, -2, 5, 4, "O", 0, 40, 1234, 0));
    qint32 number = 3, journal = 0, check = 0, pay = 0, dis = 0, account = 0, memo = 0;
    qint16 date = 0, mth = 0, status = 0;
    QString letter;
    double amount = 0;
    TRNFileRead(number, journal, date, check, pay, mth, status, letter, dis, account, amount, memo);
    EXPECT_EQ(journal, 7);
    EXPECT_EQ(pay, -2);
    EXPECT_EQ(letter, "O");
    EXPECT_EQ(amount, 1234);
    EXPECT_FALSE(TRNFileWrite(0, 7, 0, 0, 0, 5, 4, "O", 0, 40, 1, 0));
}

TEST_P(RecordWrappers, AddNewWritesTheWholeRecordUnderTheNumberGiven) {
    CurAct.Account_Name = "  New  ";
    CurAct.Account_Code = 1000;
    qint32 number = 8;
    ASSERT_TRUE(ACTFileAddNew(number));
    EXPECT_EQ(number, 8);
    EXPECT_EQ(Value("SELECT Account_Name FROM Accounts WHERE Account_No = 8").toString(), "New");
}

TEST(RecordHelpers, StatusLettersPaddingSignsAndTheIndexWarning) {
    struct Case {
        const char* in;
        int status;
        const char* after;
    } cases[] = {{"C", 2, "C"}, {"F", 14, "F"}, {"X", 0, "X"}, {"*", 3, "*"},
                 {"c", 2, "C"}, {"Z", 2, "C"},  {"", 0, ""}};
    for (const Case& c : cases) {
        QString letter = c.in;
        EXPECT_EQ(TrnStatusIndex(letter), c.status) << c.in;
        EXPECT_EQ(letter, c.after) << c.in;
    }
    EXPECT_EQ(PadTransNo(123), "      123");
    EXPECT_EQ(PadTransNo(123456789), "123456789");
    EXPECT_EQ(ACTBalanceSign(9999), 1);
    EXPECT_EQ(ACTBalanceSign(10000), -1);
    EXPECT_EQ(ACTBalanceSign(29999), -1);
    EXPECT_EQ(ACTBalanceSign(30000), 1);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    bool shown = false;
    WarnActNotInIndex(12, shown);
    WarnActNotInIndex(12, shown);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "Account ( 12) not in index.\r\n\r\nRun Rebuild Account Index.");
    EXPECT_TRUE(shown);
    EXPECT_EQ(ACTNameOf(0), " 0");
    EXPECT_EQ(ACTNameOf(-3), "-3");
}

// Packed dates cover fewer years than the tables: a record read and written back unchanged
// must still keep every stored date from 1900 to 2099 (a moved Date_Acquired reaches the
// capital-gain term of a later sale). A date that was changed is written by the packed rule.
TEST_P(RecordWrappers, DatesOfARecordReadAndWrittenBackUnchangedStay) {
    const QString dates[][3] = {
        {"1900-01-02", "1944-03-20", "1975-05-01"}, {"2085-07-04", "2099-12-31", "2044-06-01"},
        {"1980-01-01", "2043-12-31", "2079-12-31"}, {"2004-02-29", "1999-12-31", "2045-01-01"}};
    for (const auto& d : dates) {
        SCOPED_TRACE(d[0].toStdString());
        Store(40, 2701);
        Exec(QString("UPDATE Accounts SET Evaluation_Date = '%1', Date_Acquired = '%2', Date_Sold = '%3' "
                     "WHERE Account_No = 40")
                 .arg(d[0], d[1], d[2]));
        CurAct = AccountRec();
        CurAct.Account_No = 40;
        CurAct.BalanceKind = 0;
        ACTFileRead();
        ASSERT_TRUE(ACTFileWrite());
        EXPECT_EQ(Value("SELECT Evaluation_Date FROM Accounts WHERE Account_No = 40").toDate().toString(Qt::ISODate), d[0]);
        EXPECT_EQ(Value("SELECT Date_Acquired FROM Accounts WHERE Account_No = 40").toDate().toString(Qt::ISODate), d[1]);
        EXPECT_EQ(Value("SELECT Date_Sold FROM Accounts WHERE Account_No = 40").toDate().toString(Qt::ISODate), d[2]);
        // The same record under another number (a sold lot is a copy of its parent).
        CurAct.Account_No = 41;
        ASSERT_TRUE(ACTFileWrite());
        EXPECT_EQ(Value("SELECT Date_Acquired FROM Accounts WHERE Account_No = 41").toDate().toString(Qt::ISODate), d[1]);

        // A transaction read and written back (a status change) keeps its date too.
        Exec("DELETE FROM Transactions");
        Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Trans_Date, Status, "
                     "Amount, Account_No) VALUES (1, 7, 2024, 3, 5, '%1', 2, 12.5, 20)")
                 .arg(d[1]));
        qint32 n = 7, journal = 0, check = 0, pay = 0, dis = 0, account = 0, memo = 0;
        qint16 date = 0, mth = 0, status = 0;
        QString letter;
        double amount = 0;
        TRNFileRead(n, journal, date, check, pay, mth, status, letter, dis, account, amount, memo);
        ASSERT_TRUE(TRNFileWrite(n, journal, date, check, pay, mth, 4, "O", dis, account, amount, memo));
        EXPECT_EQ(Value("SELECT Trans_Date FROM Transactions WHERE Trans_No = 7").toDate().toString(Qt::ISODate), d[1]);
        EXPECT_EQ(Value("SELECT Status FROM Transactions WHERE Trans_No = 7").toInt(), 4);
    }
    // A changed date is written as the packed date says.
    CurAct.Account_No = 40;
    ACTFileRead();
    CurAct.Dates[2] = DateToPacked(QDate(2010, 4, 1));
    ASSERT_TRUE(ACTFileWrite());
    EXPECT_EQ(Value("SELECT Date_Acquired FROM Accounts WHERE Account_No = 40").toDate(), QDate(2010, 4, 1));
}

MARAVEL_DB_ENGINES(RecordWrappers);

// Posting's write of a security account after a buy or sale sends only what posting changed,
// over the values it read: another user's rename, symbol or dates stay; a change to a column
// posting also changed refuses the write.
TEST_P(RecordWrappers, PostedSecurityWriteKeepsWhatAnotherUserChanged) {
    struct Case {
        const char* name;
        const char* other; // set by another user between the read and the write
        bool stored;
        double qty;
        const char* accountName;
    };
    const Case cases[] = {
        {"rename and symbol stay", "Account_Name = 'ZOO', Symbol = 'ZZ', Date_Sold = NULL", true, 300, "ZOO"},
        {"quantity changed meanwhile refuses", "Account_Name = 'ZOO', Qty = 250", false, 250, "ZOO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM Accounts WHERE Account_No = 40");
        Store(40, 2701);
        Exec("UPDATE Accounts SET Qty = 200, Symbol = 'AC', Evaluation_Date = NULL, Date_Sold = '1801-01-01' "
             "WHERE Account_No = 40");
        CurAct = AccountRec();
        CurAct.Account_No = 40;
        CurAct.BalanceKind = 0;
        ACTFileRead();
        const AccountRec before = CurAct;
        Exec(QStringLiteral("UPDATE Accounts SET ") + c.other + " WHERE Account_No = 40");
        CurAct.Budget[3] = 300;
        CurAct.Budget[0] = 1000; // tax basis in cents
        CurAct.Dates[2] = DateToPacked(QDate(2024, 3, 1));
        EXPECT_EQ(ACTFileWritePosted(before), c.stored);
        EXPECT_EQ(Value("SELECT Qty FROM Accounts WHERE Account_No = 40").toDouble(), c.qty);
        EXPECT_EQ(Value("SELECT Account_Name FROM Accounts WHERE Account_No = 40").toString(), c.accountName);
        EXPECT_EQ(Value("SELECT Tax_Basis FROM Accounts WHERE Account_No = 40").toDouble(), c.stored ? 10.0 : 5.55);
        if (!c.stored) continue;
        EXPECT_EQ(Value("SELECT Symbol FROM Accounts WHERE Account_No = 40").toString(), "ZZ");
        EXPECT_TRUE(Value("SELECT Date_Sold FROM Accounts WHERE Account_No = 40").isNull());
        EXPECT_TRUE(Value("SELECT Evaluation_Date FROM Accounts WHERE Account_No = 40").isNull());
        EXPECT_EQ(Value("SELECT Date_Acquired FROM Accounts WHERE Account_No = 40").toDate(), QDate(2024, 3, 1));
    }
}

// Money is stored in whole cents: a basis worked out in floating point (two thirds of a lot, a
// share of 3,000.00 by 0.1 steps) reaches the books without its noise, in every money column a
// post writes.
TEST_P(RecordWrappers, MoneyAWriteWorkedOutIsStoredInWholeCents) {
    Store(41, 2701);
    CurAct = AccountRec();
    CurAct.Account_No = 41;
    CurAct.BalanceKind = 0;
    ACTFileRead();
    const AccountRec before = CurAct;
    double share = 0;
    for (int i = 0; i < 10; ++i)
        share += 0.1;                          // 0.9999999999999999
    CurAct.Budget[5] = 100000 * share;         // 99999.99999999999 cents
    CurAct.Budget[0] = 300000.0 * 2 / 3 + 1e-9; // 200000.000000001 cents
    CurAct.Budget[1] = 0.1 + 0.2;              // 0.30000000000000004 cents
    ASSERT_TRUE(ACTFileWritePosted(before));
    EXPECT_EQ(Value("SELECT Cost_Basis FROM Accounts WHERE Account_No = 41").toString(), "1000");
    EXPECT_EQ(Value("SELECT Tax_Basis FROM Accounts WHERE Account_No = 41").toString(), "2000");
    EXPECT_EQ(Value("SELECT Proceeds FROM Accounts WHERE Account_No = 41").toDouble(), 0.0);
}
