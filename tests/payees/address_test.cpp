// Addresses: saving with a number no one else holds, the rights, deleting only unused
// addresses, the List of Global Addresses and the Name & Address window's Assign and Copy.
#include "payees/address_record.h"

#include "data/transactions/address_table.h"
#include "payee_test_support.h"
#include "payees/frmAdrInfo.h"
#include "payees/frmListAdr.h"
#include "ui/toolkit/frmFind.h"
#include "platform/db/connection.h"
#include "users/user_profiles.h"
#include "support/hands.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace mv;

class Addresses : public PayeeDbTest {
protected:
    void SetUp() override {
        PayeeDbTest::SetUp();
        if (IsSkipped()) return; // no MariaDB server configured
        Exec("DELETE FROM Address");
        Store({{1, "Alpha", ""}, {2, "Beta", ""}});
    }
    void TearDown() override {
        UnloadListAdrWindow();
        SetListAdrNo(0); // the list opens on the remembered address
        SetAdrInfoObserver({});
        SetCurUser(QString(), 0);
        PayeeDbTest::TearDown();
    }
    void AddAddress(int no, const QString& name, const QString& phone = QString()) {
        Exec(QString("INSERT INTO Address (Address_No, Name, Phone) VALUES (%1, '%2', '%3')").arg(no).arg(name, phone));
    }
    int LinkOf(int payNo) {
        return Value(QString("SELECT Address_No FROM Payee WHERE Entity_No = 1 AND Pay_No = %1").arg(payNo)).toInt();
    }
    QString NameOfAddress(int no) {
        return Value(QString("SELECT Name FROM Address WHERE Address_No = %1").arg(no)).toString();
    }
    static AddressFields Fields(const QString& name) {
        AddressFields f;
        f[0] = name;
        f[4] = "Springfield";
        return f;
    }
};

TEST_P(Addresses, NewAddressTakesTheNextFreeNumberAndNeverOverwrites) {
    AddAddress(5, "Someone else");
    qint32 no = 0;
    ASSERT_TRUE(SaveAdrRec(no, 1, Fields("Alpha Home")));
    EXPECT_EQ(no, 6);
    EXPECT_EQ(LinkOf(1), 6);
    EXPECT_EQ(NameOfAddress(5), "Someone else");
    qint32 no2 = 0;
    ASSERT_TRUE(SaveAdrRec(no2, 2, Fields("Beta Home")));
    EXPECT_EQ(no2, 7);
    // Saving an existing address updates it and keeps the link.
    ASSERT_TRUE(SaveAdrRec(no, 1, Fields("Alpha New")));
    EXPECT_EQ(no, 6);
    EXPECT_EQ(NameOfAddress(6), "Alpha New");
    AddressFields read;
    ReadAdrRec(6, read);
    EXPECT_EQ(read[4], "Springfield");
    ReadAdrRec(99, read);
    EXPECT_TRUE(read[0].isEmpty());
}

TEST_P(Addresses, WithoutTheAddressRightNothingIsStored) {
    SetCurUser("viewer", -1);
    qint32 no = 0;
    EXPECT_FALSE(SaveAdrRec(no, 1, Fields("Alpha Home")));
    EXPECT_EQ(Count("SELECT * FROM Address"), 0);
    EXPECT_EQ(LinkOf(1), 0);
}

TEST_P(Addresses, TwoConnectionsAddingAtOnceGetDistinctNumbers) {
    if (Engine() != db::Engine::MariaDB) GTEST_SKIP() << "row locks of the server";
    AddAddress(3, "Existing");
    // Another user's transaction has inserted number 4 and not committed yet: this program
    // reads 3 as the highest number, waits on the row lock of 4, gets a duplicate key once
    // the other user commits, and stores under 5.
    std::atomic<bool> inserted{false}, done{false};
    std::thread other([&] {
        auto conn = SecondConnection();
        conn->BeginTrans();
        conn->Execute("INSERT INTO Address (Address_No, Name) VALUES (4, 'Other user')");
        inserted = true;
        auto watch = SecondConnection();
        // Commit once this program's insert waits for the lock.
        for (int i = 0; i < 200000 && !done; ++i) {
            QSqlQuery q = watch->Run("SELECT COUNT(*) FROM information_schema.INNODB_TRX "
                                     "WHERE trx_state = 'LOCK WAIT'");
            if (q.next() && q.value(0).toInt() > 0) break;
        }
        conn->CommitTrans();
    });
    while (!inserted) {
    }
    qint32 no = 0;
    const bool stored = SaveAdrRec(no, 1, Fields("Alpha Home"));
    done = true;
    other.join();
    ASSERT_TRUE(stored);
    EXPECT_EQ(no, 5);
    EXPECT_EQ(NameOfAddress(4), "Other user");
    EXPECT_EQ(NameOfAddress(5), "Alpha Home");
    EXPECT_EQ(LinkOf(1), 5);
}

TEST_P(Addresses, DeleteOnlyWhenNoPayeeOfAnyEntityUsesIt) {
    AddAddress(3, "Shared");
    AddAddress(4, "Unused");
    Exec("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For, PayeePayor, Set_No, MD, Address_No) "
         "VALUES (2, 9, 'Other entity payee', '', 1, 0, 0, 3)");
    EXPECT_FALSE(ADRSQLDeleteUnused(3));
    EXPECT_EQ(Count("SELECT * FROM Address WHERE Address_No = 3"), 1);
    frmListAdr& list = ListAdrWindow();
    SetListAdrNo(3);
    list.ListAdrSelectCurrent();
    ASSERT_EQ(list.CellText(list.CurrentRow(), 0), "3");
    prompter.Answer(vb::vbNo);
    list.DeleteCurrent();
    EXPECT_EQ(prompter.LastBox().prompt, "Address:Shared\r\nstill being used by 1 other payee(s).\r\n"
                                         "Cannot be deleted.\r\n\r\nShow list of Payees using this address?");
    EXPECT_EQ(Count("SELECT * FROM Address WHERE Address_No = 3"), 1);
    SetListAdrNo(4);
    list.ListAdrSelectCurrent();
    prompter.Answer(vb::vbYes);
    list.DeleteCurrent();
    EXPECT_EQ(prompter.LastBox().prompt, "Delete Address Number: 4 for: \r\nUnused?");
    EXPECT_EQ(Count("SELECT * FROM Address WHERE Address_No = 4"), 0);
}

TEST_P(Addresses, ListSortsByNameAndSortingAgainReverses) {
    AddAddress(1, "Carol", "555-3");
    AddAddress(2, "Alice", "555-1");
    AddAddress(3, "Bob", "555-2");
    frmListAdr& list = ListAdrWindow();
    const auto names = [&] {
        QStringList out;
        for (int r = 1; r <= list.flxListAdr->rowCount(); ++r)
            out << list.CellText(r, 1);
        return out;
    };
    EXPECT_EQ(names(), QStringList({"Alice", "Bob", "Carol"}));
    EXPECT_EQ(list.flxListAdr->horizontalHeaderItem(10)->text(), "Phone");
    list.ListAdrFill(1, false);
    EXPECT_EQ(names(), QStringList({"Carol", "Bob", "Alice"}));
    list.ListAdrFill(0, false);
    EXPECT_EQ(list.CellText(1, 0), "1");
    EXPECT_EQ(list.SortColumn(), 0);
    EXPECT_EQ(list.SortOrder(), 1);
    // Refresh keeps a remembered column above 0 only: column 0 counts as none, so by Name.
    list.ListAdrFill(1, true);
    EXPECT_EQ(list.CellText(1, 1), "Alice");
    list.ListAdrFill(5, false);
    list.ListAdrFill(5, false);
    EXPECT_EQ(list.SortOrder(), 2);
    list.ListAdrFill(1, true); // a remembered column above 0 and its order are kept
    EXPECT_EQ(list.SortColumn(), 5);
    EXPECT_EQ(list.SortOrder(), 2);
}

// A letter typed on a button presses the button it is the access key of; a letter of no
// button does nothing.
TEST_P(Addresses, ALetterTypedOnAButtonPressesItsButton) {
    const struct {
        const char* letter;
        bool closes;
        const char* word;
    } cases[] = {{"c", true, "COPY"}, {"E", true, "CLOSE"}, {"z", false, "CLOSE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        bool stayed = false;
        hands::WhenShown("frmListAdr", [&](QWidget* window) {
            auto* list = static_cast<frmListAdr*>(window);
            list->cmdListAdr[4]->setFocus(); // Refresh
            hands::Type(window, QString::fromLatin1(c.letter));
            stayed = window->isVisible();
            if (stayed) list->cmdListAdr[2]->click(); // Close
        });
        QString word;
        int row = 0;
        qint32 addressNo = 2;
        ShowListAdr(word, row, addressNo);
        EXPECT_EQ(stayed, !c.closes);
        EXPECT_EQ(word, c.word);
    }
}

TEST_P(Addresses, AssignWithUnsavedEditsSavesThemFirstAndKeepsTheNewLink) {
    AddAddress(1, "Alpha Old");
    AddAddress(2, "Chosen");
    Exec("UPDATE Payee SET Address_No = 1 WHERE Entity_No = 1 AND Pay_No = 1");
    CurPay.Pay_No = 1;
    frmAdrInfo w;
    AdrInfoForm form;
    form.lblAdrNo = "1";
    form.fields[0] = "Alpha Old";
    w.Load(form);
    w.txtAdrInfo[0]->setText("Alpha Edited");
    ASSERT_TRUE(w.Changed());
    // The list is driven once it is up: choose address 2 and Assign.
    QTimer::singleShot(0, [] {
        frmListAdr& list = ListAdrWindow();
        SetListAdrNo(2);
        list.ListAdrSelectCurrent();
        QTest::mouseClick(list.cmdListAdr[0], Qt::LeftButton);
    });
    prompter.Answer(vb::vbYes);
    w.AdrInfoList();
    EXPECT_EQ(prompter.LastBox().prompt, "Save changes before exiting?");
    EXPECT_EQ(NameOfAddress(1), "Alpha Edited");
    EXPECT_EQ(LinkOf(1), 2);
    EXPECT_EQ(w.Result(), 0);
}

TEST_P(Addresses, CopyTakesTheListColumnsOfEachText) {
    Exec("INSERT INTO Address (Address_No, Name, Phone, Contact, Misc1) VALUES (7, 'Copied', '555-7', 'Dana', 'm1')");
    EXPECT_EQ(ADRtxttoCol(9), 10);
    EXPECT_EQ(ADRtxttoCol(10), 9);
    EXPECT_EQ(ADRtxttoCol(11), 13);
    frmAdrInfo w;
    w.Load(AdrInfoForm());
    QTimer::singleShot(0, [] {
        frmListAdr& list = ListAdrWindow();
        SetListAdrNo(7);
        list.ListAdrSelectCurrent();
        QTest::mouseClick(list.cmdListAdr[1], Qt::LeftButton);
    });
    w.AdrInfoList();
    EXPECT_EQ(w.txtAdrInfo[0]->text(), "Copied");
    EXPECT_EQ(w.txtAdrInfo[8]->text(), "555-7");
    EXPECT_EQ(w.txtAdrInfo[9]->text(), "Dana");
    EXPECT_EQ(w.txtAdrInfo[10]->text(), "m1");
    EXPECT_TRUE(w.Changed());
    EXPECT_EQ(Count("SELECT * FROM Payee WHERE Address_No = 7"), 0);
}

TEST_P(Addresses, NameAndAddressKeysAndResults) {
    frmAdrInfo w;
    AdrInfoForm form;
    form.fields[0] = "Alpha";
    w.Load(form);
    w.show();
    QApplication::setActiveWindow(&w);
    w.txtAdrInfo[5]->setFocus();
    QTest::keyClicks(w.txtAdrInfo[5], "il");
    EXPECT_EQ(w.txtAdrInfo[5]->text(), "IL");
    QTest::keyClick(w.txtAdrInfo[5], Qt::Key_Return);
    EXPECT_TRUE(w.txtAdrInfo[6]->hasFocus());
    QTest::keyClick(w.txtAdrInfo[6], Qt::Key_PageDown);
    EXPECT_EQ(w.Result(), 5);
    EXPECT_FALSE(w.isVisible());
}

TEST_P(Addresses, FindAndFindNextGoRoundTheList) {
    AddAddress(1, "Carol");
    AddAddress(2, "Alice");
    AddAddress(3, "Bob", "555-bob");
    frmListAdr& list = ListAdrWindow();
    QTimer::singleShot(0, [] {
        auto* find = dynamic_cast<frmFind*>(QApplication::activeModalWidget());
        ASSERT_NE(find, nullptr);
        find->cboFind->setEditText("bob");
        QTest::mouseClick(find->cmdFind[0], Qt::LeftButton);
    });
    list.ListAdrFind(false);
    EXPECT_EQ(list.CurrentRow(), 2);
    EXPECT_EQ(list.flxListAdr->currentColumn(), 1);
    // Find Next starts at the next row: nothing below, so it asks and starts again at the top.
    prompter.Answer(vb::vbYes);
    list.ListAdrFind(true);
    EXPECT_EQ(prompter.LastBox().prompt, "Text:\r\n     bob\r\nnot found.\r\n\r\nContinue search from beginning?");
    EXPECT_EQ(list.CurrentRow(), 2);
}

MARAVEL_DB_ENGINES(Addresses);
