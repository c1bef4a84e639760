// The payee record layer, the register captions, the set-number range and the dialog drivers.
#include "payee_test_support.h"

#include "payees/pay_set_range.h"
#include "payees/payee_dialog_drivers.h"
#include "payees/register_captions.h"

#include "support/hands.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace mv;

class PayeeRecord : public PayeeDbTest {};

// The free number is the lowest one not in use, so 2 and 3 alone give 1, and only an unbroken run
// from 1 gives the next above it: 1 to 15 gives 16. That the last case gives 1 also shows that
// Store replaces the payees of the case before.
TEST_P(PayeeRecord, FirstFreeNumberFillsTheFirstGap) {
    EXPECT_EQ(FirstFreePayeeNo(), 1); // empty index
    EXPECT_EQ(MaxPayeeNoinIdx(), 0);
    EXPECT_EQ(PayeePosinIdx(), 0);
    const struct {
        std::vector<qint32> numbers;
        qint32 free;
    } cases[] = {
        {{1, 2, 3, 5}, 4},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 15},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 16},
        {{2, 3}, 1},
    };
    for (const auto& c : cases) {
        std::vector<TestPayee> payees;
        for (qint32 n : c.numbers)
            payees.push_back({n, QString("P%1").arg(n, 3, 10, QChar('0')), ""});
        Store(payees);
        EXPECT_EQ(FirstFreePayeeNo(), c.free);
    }
    // Entries stored negative count by their absolute value.
    PayIdx()[2] = -3;
    // The index still holds 2 and 3 from the last case, and the second entry has just become -3.
    // Only the index side drops the sign: the current payee 3 is found at position 2, while -3 is
    // not found and gives 0.
    EXPECT_EQ(MaxPayeeNoinIdx(), 3);
    CurPay.Pay_No = 3;
    EXPECT_EQ(PayeePosinIdx(), 2);
    CurPay.Pay_No = -3;
    EXPECT_EQ(PayeePosinIdx(), 0);
}

TEST_P(PayeeRecord, ReadWriteAndTheCurrentPayee) {
    CurPay.Pay_No = 12;
    PAYRecClear(CurPay);
    // Clearing resets fields to their starting values but keeps the number, so the record can be
    // filled and added under it.
    EXPECT_EQ(CurPay.Pay_No, 12);
    EXPECT_EQ(CurPay.PayeePayor, 3);
    EXPECT_EQ(CurPay.MD, 1);
    CurPay.Pay_Name = Pad255("Smith");
    CurPay.Actions[0] = 16;
    CurPay.Accounts[0] = 500;
    CurPay.MD = 0;
    ASSERT_TRUE(PAYFileAdd(CurPay));
    EXPECT_EQ(Value("SELECT Pay_Name FROM Payee WHERE Pay_No = 12").toString(), "Smith");
    PAYRec other;
    // The number goes in by reference and comes back without its sign. CurPay is first overwritten
    // with an empty record, so what is checked afterwards must have come from the database.
    qint32 n = -12;
    CurPay = other;
    LoadCurPayee(n);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(CurPay.LinesFlag, 1);
    EXPECT_EQ(CurPay.Actions[0], 16);
    EXPECT_EQ(CurPay.Accounts[0], 500);

    // A number of 0 asks for a new one. It is 13, one above the highest in use, and not the first
    // gap, though 1 to 11 are free. The texts are stored without the blanks around them.
    qint32 added = 0;
    PayeeNameWrite(added, "  Jones ", " Rent ");
    EXPECT_EQ(added, 13);
    EXPECT_EQ(Value("SELECT Pay_For FROM Payee WHERE Pay_No = 13").toString(), "Rent");
}

TEST(PayeeTexts, DisplayNameAndNumber) {
    EXPECT_EQ(PayeeDisplayName("Smith  ", "   "), "Smith");
    EXPECT_EQ(PayeeDisplayName(" Smith", "x"), " Smith/x");
    EXPECT_EQ(ParenNumber(12), "(12)");
    EXPECT_EQ(ParenNumber(-12), "(12)");
    EXPECT_EQ(PayeeTypeName(0), "Payee/Payor");
    EXPECT_EQ(PayeeTypeLabel(0), "Memo:");
    EXPECT_EQ(PayeeTypeLabel(2), "Payor");
    EXPECT_EQ(ForFromLabel(2), "From");
    EXPECT_EQ(ForFromLabel(3), "For");
}

TEST(RegisterCaptionsText, EachJournalKindGetsItsCaptions) {
    RegisterCaptions.clear();
    EXPECT_EQ(DepColShortCaption(), "");
    const struct {
        qint32 code;
        const char* number;  // 48-54
        const char* first;   // 10-18
        const char* second;  // 19-27
        const char* short2;  // 41-44
        const char* heading; // 1-9
    } cases[] = {
        {102, " Chk # ", " CHARGE  ", " DEPOSIT ", " Dep", " CHECK   "},
        {2504, " Chk # ", " CHARGE  ", " DEPOSIT ", " Dep", " CHECK   "},
        {180, " Inv # ", " DECREASE", " INCREASE", "Incr", " DECREASE"},
        {12510, " Ref # ", " INCREASE", " DECREASE", "Decr", " INCREASE"},
        {106, "  ID   ", " CHARGE  ", " DEPOSIT ", " Dep", " CHECK   "},
        {10101, "  ID   ", " CHARGE  ", " PAYMENT ", "Pymt", " CHECK   "},
        {15000, " Change", " INCREASE", " DECREASE", "Decr", " CHECK   "},
        {195, "  JE # ", " CREDIT  ", "  DEBIT  ", "  Dr", " ENTRY # "},
        {30000, " Change", " DECREASE", " INCREASE", "Incr", " CHECK   "},
        {0, " Change", " DECREASE", " INCREASE", "Incr", " CHECK   "},
    };
    // The column ranges noted in the table count from 1 while mid counts from 0, so columns 48 to
    // 54 are read as mid(47, 7).
    for (const auto& c : cases) {
        QString text;
        BuildRegisterCaptions(c.code, text);
        ASSERT_EQ(text.size(), 79) << c.code;
        EXPECT_EQ(text.mid(47, 7), c.number) << c.code;
        EXPECT_EQ(text.mid(9, 9), c.first) << c.code;
        EXPECT_EQ(text.mid(18, 9), c.second) << c.code;
        EXPECT_EQ(text.mid(40, 4), c.short2) << c.code;
        EXPECT_EQ(text.left(9), c.heading) << c.code;
        EXPECT_EQ(text.mid(27, 9), " MEMO    ") << c.code;
    }
    QString journalEntry;
    BuildRegisterCaptions(195, journalEntry);
    EXPECT_EQ(journalEntry.mid(55, 8), "  Credit");
    EXPECT_EQ(journalEntry.mid(71, 8), "dr  cr  ");
    BuildRegisterCaptions(102, RegisterCaptions);
    EXPECT_EQ(RegisterCaptions,
              " CHECK    CHARGE   DEPOSIT  MEMO     Chg DepCDM Chk #   Charge Deposit  chg dep");
    EXPECT_EQ(DepColShortCaption(), "Dep");
    QString a, b;
    AmountColCaptions(a, b);
    EXPECT_EQ(a + b, "ChgDep");
}

// ---- the set-number range ----

class SetRange : public ::testing::Test {
protected:
    // Both folders are set to a directory that goes away with the fixture. Entries 47 and 48 hold
    // the From and To that SetRangeCaption reads; they are global, so a range left by an earlier
    // test is cleared.
    void SetUp() override {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        SysSettings[47] = 0;
        SysSettings[48] = 0;
    }
    // Types the texts into the edit box and presses O&K (or Cancel), once per showing.
    static void Answer(std::vector<std::pair<QString, QString>> texts, bool cancelLast) {
        // The texts and the step live in shared pointers because the dialog shows only after
        // Answer has returned; plain locals would be gone by then.
        auto shared = std::make_shared<std::vector<std::pair<QString, QString>>>(std::move(texts));
        auto step = std::make_shared<std::function<void(QWidget*)>>();
        *step = [shared, step, cancelLast](QWidget* w) {
            const auto t = shared->front();
            shared->erase(shared->begin());
            EXPECT_EQ(w->windowTitle(), "Use Set Number");
            auto* from = w->findChild<QLineEdit*>("txtEditField_0");
            if (t.first.startsWith('-')) {
                // No minus sign can be typed: it comes pasted over the selected text.
                QApplication::clipboard()->setText(t.first);
                hands::TypeIntoField(from, "");
                QTest::keyClick(from, Qt::Key_V, Qt::ControlModifier);
                QApplication::clipboard()->clear();
            } else {
                hands::TypeIntoField(from, t.first);
            }
            hands::TypeIntoField(w->findChild<QLineEdit*>("txtEditField_1"), t.second);
            const bool last = shared->empty();
            // Arms the step for the next showing before the click, since a refused entry brings
            // the dialog back. The list is looked at after the current pair was taken off, so last
            // is true for the final pair.
            if (!last) hands::WhenShown("frmEditBox", *step);
            EXPECT_TRUE(hands::ClickButton(w, last && cancelLast ? "cmdEditBox_2" : "cmdEditBox_1"));
        };
        hands::WhenShown("frmEditBox", *step);
    }
    QTemporaryDir dir;
    testsupport::ScopedPrompter prompter;
};

// A From of 0 means no range whatever To says, and a To that is blank or below From is taken as
// From, so 5 and 3 give 5 to 5.
TEST_F(SetRange, TheDialogTakesARangeOrRefusesIt) {
    const struct {
        const char* from;
        const char* to;
        short first, last;
        const char* caption;
    } cases[] = {
        {"0", "7", 0, 0, ""},
        {"5", "", 5, 5, "Set# 5"},
        {"5", "3", 5, 5, "Set# 5"},
        {"5", "9", 5, 9, "Set# 5 thru 9"},
    };
    for (const auto& c : cases) {
        Answer({{c.from, c.to}}, false);
        short first = 1, last = 1;
        AskSetNumberRange(first, last);
        EXPECT_EQ(first, c.first) << c.from << " " << c.to;
        EXPECT_EQ(last, c.last) << c.from << " " << c.to;
        SysSettings[47] = first;
        SysSettings[48] = last;
        EXPECT_EQ(SetRangeCaption(), c.caption);
    }
    // Out of range: the message, the dialog again, then Cancel leaves the values.
    // (The fields take four characters, so only a negative From can be out of range.)
    prompter.Answer(vb::vbOK).Answer(vb::vbNo); // the message; then "Save changes before exiting?"
    // The first showing enters -5 and is refused; the second types 7 and 8 but presses Cancel, so
    // 2 and 3 must come back untouched.
    Answer({{"-5", ""}, {"7", "8"}}, true);
    short first = 2, last = 3;
    AskSetNumberRange(first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 3);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "From Set Number:\r\n     -5\r\nmust be between 0 and  9999!");
}

// The check answers -1 for a good number and 0 for a refused one, after a message. It is given
// only the window, so it has to find the field there, which is why the edit box is a child with
// the object name txtSetNum.
TEST_F(SetRange, TypedSetNumbersAreChecked) {
    QWidget window;
    auto* field = new QLineEdit(&window);
    field->setObjectName("txtSetNum");
    for (const char* ok : {"0", "9999", "12"}) {
        field->setText(ok);
        EXPECT_EQ(ValidSetNumText(&window), -1) << ok;
    }
    for (const char* bad : {"-1", "10000", "99999"}) {
        prompter.Answer(vb::vbOK);
        field->setText(bad);
        EXPECT_EQ(ValidSetNumText(&window), 0) << bad;
        EXPECT_EQ(prompter.LastBox().prompt,
                  QString("Set Number %1\r\ncannot be less than 0 or greater than 9999!").arg(bad));
    }
}

// ---- the dialog drivers ----

TEST_P(PayeeRecord, DriversFillTheHeadingsAndReadTheWindowBack) {
    // Type 2 makes the labels say Payor and From. The & in the name is doubled for the labels,
    // where Qt takes a single one as the mark of an access key.
    CurPay = PAYRec();
    CurPay.Pay_No = 12;
    CurPay.Pay_Name = Pad255("Smith & Co");
    CurPay.Pay_For = Pad255("");
    CurPay.PayeePayor = 2;
    PerTransForm seen;
    // Plays the window: it keeps the form it was given and answers 0, as Cancel does, so the
    // values passed in must stay.
    SetPerTransWindow([&](PerTransForm& f) {
        seen = f;
        f.result = 0;
    });
    qint16 due = 0, setNo = 4, code = 2, count = 3, result = -1;
    QString caption;
    ShowPerTrans(due, setNo, code, count, caption, result);
    EXPECT_EQ(caption, "Periodic Transactions");
    EXPECT_EQ(seen.lblPerTrans[0], "Payor:");
    EXPECT_EQ(seen.lblPerTrans[1], "Smith && Co");
    EXPECT_EQ(seen.lblPerTrans[2], "From:");
    EXPECT_EQ(seen.lblPerTrans[3], "(12)");
    EXPECT_EQ(seen.txtDate, "         ");
    EXPECT_EQ(seen.countText, "3");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(setNo, 4); // left as passed in
    // Now the window answers OK with code 3. The set number and code come back, the count turns
    // from 3 to 1, and the untouched blank date leaves due at 0.
    SetPerTransWindow([](PerTransForm& f) {
        f.txtSetNum = "7";
        f.howOften = 3;
        f.result = 5;
    });
    ShowPerTrans(due, setNo, code, count, caption, result);
    EXPECT_EQ(result, 5);
    EXPECT_EQ(due, 0);
    EXPECT_EQ(setNo, 7);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(count, 1);
    SetPerTransWindow({});

    // Address 7 is used by payees of entities 1, 2 and 3, so the text counts three; 8 is used by
    // one entity alone, which gives no text.
    Exec("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Address_No) VALUES (1, 1, 'A', 7), (2, 1, 'B', 7), "
         "(3, 5, 'C', 7), (1, 2, 'D', 8)");
    EXPECT_EQ(AdrUsedByText(7), " used by 3 Entities");
    EXPECT_EQ(AdrUsedByText(8), "");
    AdrInfoForm shown;
    SetAdrInfoWindow([&](AdrInfoForm& f) {
        shown = f;
        f.fields[0] = "  Smith  ";
        f.result = 1;
    });
    std::array<QString, 14> fields;
    ShowAdrInfo(fields, caption, result, 7);
    EXPECT_EQ(caption, "Info for Name & Address");
    EXPECT_EQ(shown.lblPayNam1, "Payor: Smith && Co");
    EXPECT_EQ(shown.lblPayNam2, "From:  (12)");
    EXPECT_EQ(shown.lblAddressNo, "Address (7) used by 3 Entities");
    EXPECT_EQ(shown.lblAdrNo, "7");
    EXPECT_EQ(shown.maxLength[4], 24);
    EXPECT_EQ(shown.maxLength[5], 2);
    EXPECT_EQ(shown.maxLength[6], 10);
    EXPECT_EQ(shown.fieldCountTag, " 14");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fields[0], "Smith");
    ShowAdrInfo(fields, caption, result, 0);
    EXPECT_EQ(shown.lblAddressNo, "");
    // The callback holds a reference to the local shown, so it must be removed before the test
    // returns.
    SetAdrInfoWindow({});
}

MARAVEL_DB_ENGINES(PayeeRecord);
