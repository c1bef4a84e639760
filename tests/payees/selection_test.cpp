// The payee selection service on real tables: the binary search with its prefixes, kinds and
// neighbours, typed numbers, the Select list (through a scripted list), stepping with the set
// range, and the payee-list state.
#include "payee_test_support.h"
#include "payees/pay_set_range.h"
#include "support/hands.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace mv;

class Selection : public PayeeDbTest {
protected:
    // Answers the list with a fixed result and keeps what it was shown.
    void ScriptList(qint32 answer) {
        SetPayListRunner([this, answer](const PayListRequest& r) {
            shown.push_back(r);
            return answer;
        });
    }
    std::vector<PayListRequest> shown;
};

TEST_P(Selection, SearchGivesThePositionOrTheNegatedInsertionPosition) {
    qint32 in = 0;
    EXPECT_EQ(FindPayeebyName("A", in, 0), -1); // empty index
    Store({{5, "B", ""}});
    EXPECT_EQ(FindPayeebyName("A", in, 0), -1);
    EXPECT_EQ(FindPayeebyName("C", in, 0), -2);
    EXPECT_EQ(FindPayeebyName("b", in, 0), 1);

    Store({{1, "Adams", ""}, {2, "Jones", ""}, {3, "Smith", "Rent"}, {4, "Walker", ""}, {5, "Young", ""}});
    const struct {
        const char* text;
        qint32 position;
        qint32 payNo;
    } cases[] = {
        {"smi", 3, 3},         // a prefix, any case
        {"smith/re", 3, 3},    // the for text is a prefix too
        {"smith/", 3, 3},      // a slash alone matches any for text
        {"SMITH/Home", -3, 0}, // the for text decides: before Smith/Rent
        {"Bell", -2, 0},       {"Zed", -6, 0}, {"a", 1, 1}, {"Young", 5, 5},
    };
    for (const auto& c : cases) {
        qint32 position = 0;
        CurPay = PAYRec();
        EXPECT_EQ(FindPayeebyName(c.text, position, 0), c.position) << c.text;
        if (c.payNo) {
            EXPECT_EQ(CurPay.Pay_No, c.payNo) << c.text;
        }
    }
}

TEST_P(Selection, AWantedPayeeTakesTheBothKindEntryOverAPayorOfTheSameName) {
    for (bool bothFirst : {true, false}) {
        ResetPayeeSelection();
        Exec("DELETE FROM Payee");
        if (bothFirst)
            Store({{1, "Smith", "", 3}, {2, "Smith", "", 2}, {3, "Taylor", "", 1}});
        else
            Store({{2, "Smith", "", 2}, {1, "Smith", "", 3}, {3, "Taylor", "", 1}});
        qint32 position = 0;
        CurPay = PAYRec();
        const qint32 r = FindPayeebyName("Smith", position, 1);
        EXPECT_GT(r, 0);
        EXPECT_EQ(CurPay.Pay_No, 1) << bothFirst;
        EXPECT_EQ(CurPay.PayeePayor, 3);
    }
}

TEST_P(Selection, TypedDigitsAreAPayeeNumberAndSixDigitsAName) {
    Store({{9, "123456", ""}, {7, "42", ""}, {42, "Acme", "Rent"}});
    QString name = "42", forText;
    qint32 mode = 0;
    EXPECT_EQ(FindPayee(name, forText, 0, mode), 3);
    EXPECT_EQ(CurPay.Pay_No, 42);
    EXPECT_EQ(name, "Acme");
    EXPECT_EQ(forText, "Rent");

    name = "123456";
    forText.clear();
    EXPECT_EQ(FindPayee(name, forText, 0, mode), 1);
    EXPECT_EQ(CurPay.Pay_No, 9);
}

TEST_P(Selection, AnAmbiguousTextOpensTheListAtTheFoundRow) {
    Store({{1, "Adams", ""}, {2, "Smith", "Home"}, {3, "Smith", "Rent"}, {4, "Walker", ""}});
    ScriptList(3);
    QString name = "smith", forText;
    qint32 mode = 0;
    const qint32 r = FindPayee(name, forText, 0, mode);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Select Payee/Payor");
    ASSERT_EQ(shown[0].rows.size(), 4u);
    EXPECT_EQ(shown[0].rows[1].display, "Smith/Home");
    EXPECT_EQ(shown[0].rows[1].number, "2");
    EXPECT_EQ(shown[0].rows[1].label, "Payee");
    EXPECT_EQ(shown[0].rows[1].setText, " 0");
    EXPECT_TRUE(shown[0].startRow == 2 || shown[0].startRow == 3);
    EXPECT_EQ(r, 3); // the chosen payee's number
    EXPECT_EQ(CurPay.Pay_No, 3);
    EXPECT_EQ(name, "Smith");
    EXPECT_EQ(forText, "Rent");

    // Cancelling the list empties the texts and chooses nothing.
    ScriptList(0);
    CurPay = PAYRec();
    name = "smith";
    forText.clear();
    EXPECT_EQ(FindPayee(name, forText, 0, mode), 0);
    EXPECT_TRUE(name.isEmpty());
}

TEST_P(Selection, AnEmptyNameOpensTheListAtTheFirstEntry) {
    Store({{4, "Bell", ""}, {2, "Cole", ""}});
    ScriptList(0);
    QString name, forText;
    qint32 mode = 0;
    EXPECT_EQ(FindPayee(name, forText, 0, mode), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].startRow, 1);
}

TEST_P(Selection, NotFoundModes) {
    Store({{1, "Adams", ""}, {2, "Jones", ""}});
    QString name = "Zed", forText = "Rent";
    qint32 mode = -1;
    EXPECT_EQ(FindPayee(name, forText, 0, mode), -3);
    EXPECT_EQ(prompter.Boxes().size(), 0u);

    mode = 1;
    EXPECT_EQ(FindPayee(name, forText, 0, mode), -3);
    EXPECT_EQ(mode, -3);
    EXPECT_EQ(CurPay.Pay_Name.size(), 255);
    EXPECT_EQ(RTrim(CurPay.Pay_Name), "Zed");

    mode = 0;
    prompter.Answer(vb::vbOK);
    EXPECT_EQ(FindPayee(name, forText, 2, mode), -3);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "Payor:\r\n     Zed/Rent\r\n not found.");
    EXPECT_EQ(SysSettings[68], 1);
    EXPECT_TRUE(CurPay.Pay_Name.trimmed().isEmpty());
}

TEST_P(Selection, SteppingWrapsAndKeepsToTheKindAndSetRange) {
    Store({{1, "Adams", "", 1, 1}, {2, "Baker", "", 2, 5}, {3, "Clark", "", 3, 7}});
    qint32 step = 1, position = 3;
    StepPayee(step, 1, position, 0);
    EXPECT_EQ(position, 1); // from the last forward to the first
    EXPECT_EQ(CurPay.Pay_No, 1);

    // Payees only: the payor is skipped, Clark (both) is taken.
    step = 1;
    position = 1;
    StepPayee(step, 1, position, 1);
    EXPECT_EQ(CurPay.Pay_No, 3);

    // Step 0 looks at the starting payee itself.
    step = 0;
    position = 2;
    StepPayee(step, 1, position, 0);
    EXPECT_EQ(CurPay.Pay_No, 2);

    SysSettings[47] = 5;
    SysSettings[48] = 5;
    step = 1;
    position = 2;
    StepPayee(step, 1, position, 0);
    EXPECT_EQ(CurPay.Pay_No, 2); // round the list back to the only payee of set 5

    SysSettings[47] = 9;
    SysSettings[48] = 9;
    prompter.Answer(vb::vbOK);
    step = -1;
    position = 1;
    StepPayee(step, -1, position, 0);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "No Payee/Payor found in Set# 9");
}

TEST_P(Selection, TheListIsFilteredByKindAndAnswersWithTheChosenNumber) {
    Store({{1, "Adams", "", 1}, {2, "Baker", "", 2}, {3, "Clark", "", 3}});
    ScriptList(2);
    qint32 position = 0;
    EXPECT_EQ(SelectPayeeList(position, 2, "Ba", ""), 2);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(CurPay.Pay_No, 2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Select Payor");
    ASSERT_EQ(shown[0].rows.size(), 2u); // Baker and Clark (both)
    EXPECT_EQ(shown[0].rows[0].display, "Baker");
    EXPECT_EQ(shown[0].startRow, 1);
    EXPECT_EQ(SysSettings[68], 0);
}

TEST_P(Selection, PayeesAddedElsewhereShowAfterTheListIsMarked) {
    Store({{1, "Adams", ""}, {2, "Baker", ""}});
    ScriptList(0);
    qint32 position = -1;
    SelectPayeeList(position, 0, "", "");
    ASSERT_EQ(shown.back().rows.size(), 2u);
    // A payee added the way maintenance adds it: row, index, then the list marked.
    Exec("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, PayeePayor) VALUES (1, 3, 'Cole', 1)");
    PayIdxInsertAt(3, 3);
    MarkPayeeListAdded();
    EXPECT_EQ(SysSettings[68], 3);
    position = -1;
    SelectPayeeList(position, 0, "", "");
    ASSERT_EQ(shown.back().rows.size(), 3u);
    EXPECT_EQ(shown.back().rows[2].display, "Cole");
    // A pending rebuild wins over an addition.
    MarkPayeeListStale();
    MarkPayeeListAdded();
    EXPECT_EQ(SysSettings[68], 1);
}

TEST_P(Selection, UseSetNumberFromTheListReFiltersTheRows) {
    Store({{1, "Adams", "", 1, 1}, {2, "Baker", "", 1, 5}});
    int calls = 0;
    SetPayListRunner([&](const PayListRequest& r) {
        shown.push_back(r);
        return ++calls == 1 ? -1 : 2;
    });
    // The range dialog: From 5, To empty.
    hands::WhenShown("frmEditBox", [](QWidget* w) {
        hands::TypeIntoField(w->findChild<QLineEdit*>("txtEditField_0"), "5");
        hands::TypeIntoField(w->findChild<QLineEdit*>("txtEditField_1"), "");
        EXPECT_TRUE(hands::ClickButton(w, "cmdEditBox_1"));
    });
    qint32 position = 1;
    EXPECT_EQ(SelectPayeeList(position, 0, "", ""), 2);
    EXPECT_EQ(SysSettings[47], 5);
    EXPECT_EQ(SysSettings[48], 5);
    EXPECT_EQ(SetRangeCaption(), "Set# 5");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, "Select Payee/Payor - Set# 5");
    ASSERT_EQ(shown[1].rows.size(), 1u);
    EXPECT_EQ(shown[1].rows[0].display, "Baker");
}

MARAVEL_DB_ENGINES(Selection);

// A pending rebuild reads the payees once; they are read again only at the next mark.
class SelectionStale : public Selection {};

TEST_P(SelectionStale, ThePayeesAreReadOncePerMark) {
    Store({{1, "Adams", ""}, {2, "Baker", ""}});
    MarkPayeeListStale();
    qint32 in = 0;
    EXPECT_EQ(FindPayeebyName("Baker", in, 0), 2);
    Exec("UPDATE Payee SET Pay_Name = 'Bz' WHERE Pay_No = 2"); // not marked
    CurPay = PAYRec();
    EXPECT_EQ(FindPayeebyName("Baker", in, 0), 2); // the table read at the mark
    MarkPayeeListStale();
    CurPay = PAYRec();
    EXPECT_EQ(FindPayeebyName("Bz", in, 0), 2);
}

MARAVEL_DB_ENGINES(SelectionStale);
