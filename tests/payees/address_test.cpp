// Addresses: saving with a number no one else holds, the rights, deleting only unused
// addresses, the List of Global Addresses and the Name & Address window's Assign and Copy.
#include "payees/address_record.h"

#include "data/core/sql_connection.h"
#include "data/transactions/address_table.h"
#include "payee_test_support.h"
#include "payees/frmAdrInfo.h"
#include "payees/frmListAdr.h"
#include "ui/toolkit/frmFind.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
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

#include <chrono>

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
    // Once the list is up: clicks the row of the address and then the button.
    static void ChooseInListOnceShown(int addressNo, const QString& button) {
        hands::WhenShown("frmListAdr", [addressNo, button](QWidget* window) {
            auto* list = static_cast<frmListAdr*>(window);
            const int r = list->ListAdrRowOfAdrNo(addressNo);
            ASSERT_GT(r, 0);
            hands::ClickCell(list->flxListAdr, r - 1, 1);
            EXPECT_TRUE(hands::ClickButton(list, button));
        });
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
    QString program; // the program's own connection, as the server numbers it
    {
        db::Recordset rs(SQLConn());
        rs.Open("SELECT CONNECTION_ID()");
        program = rs.Value(0).toString();
    }
    std::thread other([&] {
        auto conn = SecondConnection();
        conn->BeginTrans();
        conn->Execute("INSERT INTO Address (Address_No, Name) VALUES (4, 'Other user')");
        inserted = true;
        auto watch = SecondConnection();
        // Commit once this program's unit waits for the lock. The server's own report, read
        // afresh each time: its transaction tables are a copy it renews only after a tenth of
        // a second unread, so asked without a pause they never show the wait.
        for (int i = 0; i < 200000 && !done; ++i) {
            QSqlQuery q = watch->Run("SHOW ENGINE INNODB STATUS");
            if (!q.next()) continue;
            bool waits = false;
            for (const QString& trx : q.value(2).toString().split("---TRANSACTION "))
                waits = waits || (trx.contains("LOCK WAIT") && trx.contains("thread id " + program + ","));
            if (waits) break;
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
    EXPECT_EQ(ADRSQLDeleteUnused(3, "Shared").result, RowWrite::Nothing);
    EXPECT_EQ(Count("SELECT * FROM Address WHERE Address_No = 3"), 1);
    // The pop-up menu of the list (the context-menu key on the grid), Delete, on a clicked row.
    frmListAdr& list = ListAdrWindow();
    hands::Show(&list);
    const auto deleteRowOf = [&](int addressNo) {
        const int r = list.ListAdrRowOfAdrNo(addressNo);
        ASSERT_GT(r, 0);
        hands::ClickCell(list.flxListAdr, r - 1, 1);
        ASSERT_EQ(list.CellText(list.CurrentRow(), 0), QString::number(addressNo));
        hands::ChooseInNextPopup("Delete");
        hands::Press(&list, Qt::Key_Menu);
        hands::Settle();
    };
    prompter.Answer(vb::vbNo);
    deleteRowOf(3);
    EXPECT_EQ(prompter.LastBox().prompt, "Address:Shared\r\nstill being used by 1 other payee(s).\r\n"
                                         "Cannot be deleted.\r\n\r\nShow list of Payees using this address?");
    EXPECT_EQ(Count("SELECT * FROM Address WHERE Address_No = 3"), 1);
    prompter.Answer(vb::vbYes);
    deleteRowOf(4);
    EXPECT_EQ(prompter.LastBox().prompt, "Delete Address Number: 4 for: \r\nUnused?");
    EXPECT_EQ(Count("SELECT * FROM Address WHERE Address_No = 4"), 0);
    EXPECT_TRUE(list.flxListAdr->isRowHidden(list.ListAdrRowOfAdrNo(4) - 1 + 0) ||
                list.ListAdrRowOfAdrNo(4) == 0);
    EXPECT_EQ(prompter.PendingAnswers(), 0u);
}

// The list's delete rests on the address as shown and unused, both read under lock: another
// user's rename, delete or link (committed, or held before its commit) leaves it alone.
TEST_P(Addresses, DeleteRefusesAnAddressChangedOrLinkedMeanwhile) {
    const struct {
        const char* name;
        const char* other; // what another user did after the list showed "Shown"
        bool held;         // that user's unit is still open when the delete starts
        RowWrite::Result result;
        int left;
    } cases[] = {
        {"as shown", nullptr, false, RowWrite::Written, 0},
        {"renamed", "UPDATE Address SET Name = 'Renamed' WHERE Address_No = 5", false, RowWrite::ChangedMeanwhile, 1},
        {"deleted", "DELETE FROM Address WHERE Address_No = 5", false, RowWrite::ChangedMeanwhile, 0},
        {"linked", "UPDATE Payee SET Address_No = 5 WHERE Entity_No = 1 AND Pay_No = 1", false, RowWrite::Nothing, 1},
        {"linked, held", "UPDATE Payee SET Address_No = 5 WHERE Entity_No = 1 AND Pay_No = 1", true,
         RowWrite::Nothing, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("UPDATE Payee SET Address_No = NULL");
        Exec("DELETE FROM Address");
        AddAddress(5, "Shown");
        RowWrite::Result result = RowWrite::Failed;
        if (c.held) {
            testsupport::ProgramWaitsLongForLocks waits;
            HeldWriter other(Database().ConnectString(), Engine(), {c.other});
            result = ADRSQLDeleteUnused(5, "Shown").result;
        } else {
            if (c.other) Exec(c.other);
            result = ADRSQLDeleteUnused(5, "Shown").result;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Count("SELECT * FROM Address WHERE Address_No = 5"), c.left);
    }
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
    hands::Show(&list);
    EXPECT_EQ(names(), QStringList({"Alice", "Bob", "Carol"}));
    EXPECT_EQ(list.flxListAdr->horizontalHeaderItem(10)->text(), "Phone");
    hands::DoubleClickHeader(list.flxListAdr, 1);
    EXPECT_EQ(names(), QStringList({"Carol", "Bob", "Alice"}));
    hands::DoubleClickHeader(list.flxListAdr, 0);
    EXPECT_EQ(hands::CellShows(list.flxListAdr, 0, 0), "1");
    EXPECT_EQ(list.SortColumn(), 0);
    EXPECT_EQ(list.SortOrder(), 1);
    // Refresh keeps a remembered column above 0 only: column 0 counts as none, so by Name.
    ASSERT_TRUE(hands::ClickButton(&list, "Refresh"));
    EXPECT_EQ(hands::CellShows(list.flxListAdr, 0, 1), "Alice");
    hands::DoubleClickHeader(list.flxListAdr, 5);
    hands::DoubleClickHeader(list.flxListAdr, 5);
    EXPECT_EQ(list.SortOrder(), 2);
    ASSERT_TRUE(hands::ClickButton(&list, "Refresh")); // a remembered column above 0 and its order are kept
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
            if (stayed) {
                EXPECT_TRUE(hands::ClickButton(list, "Close"));
            }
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
    hands::Show(&w);
    hands::TypeIntoField(w.txtAdrInfo[0], "Alpha Edited");
    ASSERT_TRUE(w.Changed());
    // The list is driven once it is up: click address 2 and Assign.
    ChooseInListOnceShown(2, "Assign");
    prompter.Answer(vb::vbYes);
    ASSERT_TRUE(hands::ClickButton(&w, "List..."));
    EXPECT_EQ(prompter.LastBox().prompt, "Save changes before exiting?");
    EXPECT_EQ(NameOfAddress(1), "Alpha Edited");
    EXPECT_EQ(LinkOf(1), 2);
    EXPECT_EQ(w.Result(), 0);
}

// Another user deletes the address while the list is up: Assign refuses with one box, and
// the payee is not linked to a number the next new address would take again.
TEST_P(Addresses, AssignRefusesAnAddressDeletedWhileTheListWasUp) {
    AddAddress(2, "Chosen");
    CurPay.Pay_No = 1;
    frmAdrInfo w;
    AdrInfoForm form;
    form.lblAdrNo = "0";
    w.Load(form);
    hands::Show(&w);
    hands::WhenShown("frmListAdr", [this](QWidget* window) {
        auto* list = static_cast<frmListAdr*>(window);
        const int r = list->ListAdrRowOfAdrNo(2);
        ASSERT_GT(r, 0);
        hands::ClickCell(list->flxListAdr, r - 1, 1);
        Exec("DELETE FROM Address WHERE Address_No = 2");
        EXPECT_TRUE(hands::ClickButton(list, "Assign"));
    });
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickButton(&w, "List..."));
    EXPECT_EQ(LinkOf(1), 0);
    ASSERT_FALSE(prompter.Boxes().empty());
    EXPECT_EQ(prompter.LastBox().prompt, "Address:\r\n     (2)\r\nwas changed by another user since this window "
                                         "read it:\r\nAddress: stored now deleted, shown 2\r\nNothing was changed.");
}

// Another copy links the payee to an address and holds its commit while this copy stores a
// new address for the payee: this copy's unit waits and then sees the link, so the other
// copy's link is not overwritten.
TEST_P(Addresses, ANewAddressSeesALinkCommittedWhileItWaited) {
    AddAddress(7, "Theirs");
    testsupport::ProgramWaitsLongForLocks waits;
    HeldWriter other(Database().ConnectString(), Engine(),
                     {"UPDATE Payee SET Address_No = 7 WHERE Entity_No = 1 AND Pay_No = 1"});
    CurPay.Pay_No = 1;
    qint32 no = 0;
    prompter.Answer(vb::vbOK);
    EXPECT_FALSE(SaveAdrRec(no, 1, Fields("Mine")));
    other.Join();
    EXPECT_EQ(LinkOf(1), 7);
    EXPECT_EQ(NameOfAddress(7), "Theirs");
    ASSERT_FALSE(prompter.Boxes().empty());
    EXPECT_TRUE(prompter.LastBox().prompt.contains("Address number: stored now 7, shown none"));
}

TEST_P(Addresses, CopyTakesTheListColumnsOfEachText) {
    Exec("INSERT INTO Address (Address_No, Name, Phone, Contact, Misc1) VALUES (7, 'Copied', '555-7', "
         "'Dana', 'm1')");
    EXPECT_EQ(ADRtxttoCol(9), 10);
    EXPECT_EQ(ADRtxttoCol(10), 9);
    EXPECT_EQ(ADRtxttoCol(11), 13);
    frmAdrInfo w;
    w.Load(AdrInfoForm());
    hands::Show(&w);
    ChooseInListOnceShown(7, "Copy");
    ASSERT_TRUE(hands::ClickButton(&w, "List..."));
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
    hands::Show(&w);
    hands::TypeIntoField(w.txtAdrInfo[5], "il"); // State: capitals
    EXPECT_EQ(w.txtAdrInfo[5]->text(), "IL");
    hands::Press(&w, Qt::Key_Return);
    EXPECT_TRUE(w.txtAdrInfo[6]->hasFocus());
    hands::Press(&w, Qt::Key_PageDown);
    EXPECT_EQ(w.Result(), 5);
    EXPECT_FALSE(w.isVisible());
}

// The keys the window takes on a field or a button: a label's access key moves to its field,
// a button's presses it, Escape first puts back a changed field's text, Page Up is Prev.
TEST_P(Addresses, NameAndAddressAccessKeysAndEscape) {
    const struct Case {
        const char* what;
        const char* focus; // objectName of the widget given the focus first
        const char* keys;  // typed (capitals with Shift held); "\x1b" is Escape, "\x10" Page Up
        bool open;
        int result;
        const char* focusAfter;
        const char* name; // what the Name field shows after
    } cases[] = {
        {"y on a button: Company", "cmdAdrInfo_4", "y", true, 0, "txtAdrInfo_1", "Alpha"},
        {"2 on a button: Miscellaneous #2", "cmdAdrInfo_4", "2", true, 0, "txtAdrInfo_11", "Alpha"},
        {"x on a button: Erase All", "cmdAdrInfo_4", "x", true, 0, "cmdAdrInfo_10", ""},
        {"Shift+Y on a button: Company", "cmdAdrInfo_4", "Y", true, 0, "txtAdrInfo_1", "Alpha"},
        {"Shift+N on a button: Next", "cmdAdrInfo_4", "N", false, 5, "", "Alpha"},
        {"a letter of nothing stays on the button", "cmdAdrInfo_4", "q", true, 0, "cmdAdrInfo_4", "Alpha"},
        {"Escape in a changed field", "txtAdrInfo_0", "Beta\x1b", true, 0, "txtAdrInfo_0", "Alpha"},
        {"Page Up on a button is Prev", "cmdAdrInfo_3", "\x10", false, 4, "", "Alpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmAdrInfo w;
        AdrInfoForm form;
        form.fields[0] = "Alpha";
        w.Load(form);
        hands::Show(&w);
        auto* first = w.findChild<QWidget*>(c.focus);
        ASSERT_NE(first, nullptr);
        if (qobject_cast<QLineEdit*>(first))
            QTest::mouseClick(first, Qt::LeftButton);
        else
            first->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        for (const char* k = c.keys; *k; ++k) {
            if (*k == '\x1b')
                hands::Press(&w, Qt::Key_Escape);
            else if (*k == '\x10')
                hands::Press(&w, Qt::Key_PageUp);
            else if (QChar(*k).isUpper())
                QTest::keyClick(QApplication::focusWidget(), *k, Qt::ShiftModifier);
            else
                hands::Type(&w, QString(QChar(*k)));
        }
        EXPECT_EQ(w.isVisible(), c.open);
        EXPECT_EQ(w.Result(), c.result);
        EXPECT_EQ(w.txtAdrInfo[0]->text(), c.name);
        if (*c.focusAfter) {
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focusAfter);
        }
        EXPECT_TRUE(prompter.Boxes().empty());
    }
}

TEST_P(Addresses, FindAndFindNextGoRoundTheList) {
    AddAddress(1, "Carol");
    AddAddress(2, "Alice");
    AddAddress(3, "Bob", "555-bob");
    frmListAdr& list = ListAdrWindow();
    hands::Show(&list);
    list.flxListAdr->setFocus();
    hands::WhenShown("frmFind", [](QWidget* window) {
        auto* find = static_cast<frmFind*>(window);
        hands::TypeIntoField(find->cboFind, "bob");
        EXPECT_TRUE(hands::ClickButton(find, "cmdFind_0"));
    });
    hands::Press(&list, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(list.CurrentRow(), 2);
    EXPECT_EQ(list.flxListAdr->currentColumn(), 1);
    // Find Next starts at the next row: nothing below, so it asks and starts again at the top.
    // (The desktop gives the activation back to the list once the find dialog closes; the
    // offscreen platform does not.)
    hands::Show(&list);
    prompter.Answer(vb::vbYes);
    hands::Press(&list, Qt::Key_F3);
    ASSERT_FALSE(prompter.Boxes().empty());
    EXPECT_EQ(prompter.LastBox().prompt,
              "Text:\r\n     bob\r\nnot found.\r\n\r\nContinue search from beginning?");
    EXPECT_EQ(list.CurrentRow(), 2);
}

// While the scroll box is dragged, the tip names the row now at the top: its text in the
// column the list is sorted by (Name as the list opens), or in the column a header double
// click sorted it by.
TEST_P(Addresses, DraggingTheScrollBoxTipsTheTopRowInTheSortedColumn) {
    for (int i = 1; i <= 60; ++i)
        AddAddress(i, QString("Name %1").arg(i, 2, 10, QChar('0')), QString("555-%1").arg(100 - i));
    const struct {
        const char* what;
        int sortBy; // the header double-clicked first, -1 none
        int tipColumn;
        const char* tipStarts;
    } cases[] = {{"as opened", -1, 1, "Name "}, {"after a sort by Phone", 10, 10, "555-"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString tip, topText;
        int top = -1;
        hands::WhenShown("frmListAdr", [&](QWidget* window) {
            auto* list = static_cast<frmListAdr*>(window);
            if (c.sortBy >= 0) hands::DoubleClickHeader(list->flxListAdr, c.sortBy);
            tip = hands::DragScrollBox(list->flxListAdr, 10);
            top = list->flxListAdr->rowAt(0);
            topText = list->CellText(top + 1, c.tipColumn);
            hands::ClickButton(window, "Close");
        });
        QString word;
        int row = 0;
        qint32 addressNo = 0;
        ShowListAdr(word, row, addressNo);
        EXPECT_GT(top, 0);
        EXPECT_TRUE(tip.startsWith(c.tipStarts)) << tip.toStdString();
        EXPECT_EQ(tip, topText);
    }
}

MARAVEL_DB_ENGINES(Addresses);
