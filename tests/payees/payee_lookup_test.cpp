// Payees found by their exact name whatever order the stored index has (older indexes are in
// the order the prefix search builds), a merge where a rename meets a listed name, the pass
// that has nothing left to step to, and a seeded walk of additions, renames and merges
// through the maintenance's own paths.
#include "payee_test_support.h"

#include "data/transactions/payee_index.h"
#include "engine/core/engine_hooks.h"
#include "payees/payee_hooks.h"
#include "payees/payee_dialog_drivers.h"
#include "payees/payee_windows.h"
#include "support/hands.h"

#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

using namespace mv;

namespace {

class PayeeLookup : public PayeeDbTest {
protected:
    void TearDown() override {
        ResetPayeeMaintenanceHooks();
        SetPerTransWindow({});
        SetAdrInfoWindow({});
        PayeeDbTest::TearDown();
    }
    // Stores the payees and builds their index the way the prefix search places new names:
    // each one inserted where FindPayeebyName says it belongs among those before it.
    void StoreInSearchOrder(const std::vector<TestPayee>& payees) {
        Store(payees);
        PayIdx().assign(payees.size() + 3, 0);
        for (const TestPayee& p : payees) {
            CurPay = PAYRec(); // no current payee to take the search's first probe
            qint32 position = 0;
            const QString text = p.forText.isEmpty() ? p.name : p.name + "/" + p.forText;
            const qint32 r = FindPayeebyName(text, position, 0);
            ASSERT_LT(r, 0) << text.toStdString();
            PayIdxInsertAt(-r, p.no);
        }
        QStringList rows;
        for (qint32 i = 1; i <= PayIdxCount(); ++i)
            rows << QString("(1, %1, %2)").arg(PayIdx()[size_t(i)]).arg(i);
        rows << QString("(1, %1, 0)").arg(PayIdxCount());
        Exec("DELETE FROM PayeeIdx WHERE Entity_No = 1");
        Exec("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES " + rows.join(", "));
        LoadPayIdx();
        ResetPayeeSelection();
    }
    long Named(const QString& name, const QString& forText) {
        return Count(QString("SELECT * FROM Payee WHERE Entity_No = 1 AND Pay_Name = '%1' AND "
                             "COALESCE(Pay_For, '') = '%2'")
                         .arg(name, forText));
    }
    // The payee entry box: O&K on the payee it shows, or Close.
    static void PayBoxOK(QWidget* box) { EXPECT_TRUE(hands::ClickButton(box, "cmdPayBox_4")); }
    static void PayBoxClose(QWidget* box) { EXPECT_TRUE(hands::ClickButton(box, "cmdPayBox_5")); }
    // Types the name and the for text over those the change window shows.
    static void TypeNameAndFor(QWidget* w, const QString& name, const QString& forText) {
        for (const auto& [field, text] : {std::pair{"txtPayName", name}, std::pair{"txtPayFor", forText}}) {
            auto* edit = w->findChild<QLineEdit*>(field);
            ASSERT_NE(edit, nullptr);
            hands::TypeIntoField(edit, text);
        }
    }
};

// "Bank/Fees" stands after "Bank Charges" and "Bank of America" in an index the prefix search
// built; the exact look-up finds it and every other payee there, and only those.
TEST_P(PayeeLookup, TheExactLookUpFindsEveryPayeeOfAnIndexTheSearchBuilt) {
    // (A name the search would take for a longer one, Bank for Bank of America, goes first.)
    StoreInSearchOrder({{5, "Bank", ""},
                        {1, "Bank of America", ""},
                        {2, "Bank Charges", ""},
                        {3, "Bank", "Fees"},
                        {4, "Straße", ""},
                        {7, "Adams", ""},
                        {6, "Adams", "Rent"}});
    ASSERT_EQ(MemoryIndex(), (std::vector<qint32>{7, 6, 5, 2, 1, 3, 4}))
        << "the search puts Bank/Fees after Bank Charges and Bank of America";
    const struct {
        const char* name;
        const char* forText;
        qint32 payNo; // 0: not found
    } cases[] = {
        {"Bank", "Fees", 3},   {"bank", "FEES", 3},       {"  Bank ", " Fees", 3}, {"Bank Charges", "", 2},
        {"Bank of America", "", 1}, {"Bank", "", 5},      {"STRASSE", "", 4},      {"straße", "", 4},
        {"Adams", "Rent", 6},  {"Adams", "", 7},          {"Bank", "Fee", 0},      {"Bank Charge", "", 0},
        {"Adam", "", 0},       {"Bank of America", "x", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.forText);
        const qint32 r = FindPayeeExact(c.name, c.forText);
        if (c.payNo == 0) {
            EXPECT_LT(r, 0);
            EXPECT_GE(-r, 1);
            EXPECT_LE(-r, PayIdxCount() + 1);
        } else {
            ASSERT_GT(r, 0);
            EXPECT_EQ(PayIdxEntry(r), c.payNo);
            EXPECT_EQ(CurPay.Pay_No, c.payNo);
        }
    }
}

// Renaming Bank Charges to Bank/Fees in the change window is a merge, asked and done; adding
// Bank/Fees from the grid is refused: either way one Bank/Fees stays.
TEST_P(PayeeLookup, ANameListedOutOfOrderIsMergedIntoNotMadeTwice) {
    InstallPayeeWindows();
    StoreInSearchOrder({{1, "Bank of America", ""}, {2, "Bank Charges", ""}, {3, "Bank", "Fees"}});
    Transaction(10, 2, 1);
    prompter.Answer(vb::vbYes).Answer(vb::vbOK); // delete and reassign; the report
    hands::WhenShown("frmPayBox", [&](QWidget* box) {
        hands::WhenShown("frmChgPayName", [&](QWidget* w) {
            hands::WhenShown("frmPayBox", PayBoxClose);
            TypeNameAndFor(w, "Bank", "Fees");
            hands::WhenShown("frmAlertB3", [](QWidget* b) { EXPECT_TRUE(hands::ClickButton(b, "cmdAlertB3_1")); });
            EXPECT_TRUE(hands::ClickButton(w, "cmdChgPayName_8"));
        });
        PayBoxOK(box);
    });
    CurPay.Pay_No = 2;
    RunPayeeMenu(2, "Change or Delete Payee/Payor Name");
    EXPECT_EQ(prompter.PendingAnswers(), 0u);
    ASSERT_GE(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("Delete payee:")) << prompter.Boxes()[0].prompt.toStdString();
    EXPECT_EQ(Named("Bank", "Fees"), 1);
    EXPECT_EQ(Count("SELECT * FROM Transactions WHERE Pay_No = 3"), 1);
    EXPECT_EQ(StoredIndex(), (std::vector<qint32>{1, 3}));

    // From the grid: the new-payee window on the typed texts, O&K, "already exists.", Cancel.
    prompter.Clear();
    prompter.Answer(vb::vbOK);
    int shown = 0;
    std::function<void(QWidget*)> window = [&](QWidget* w) {
        if (++shown == 1) {
            hands::WhenShown("frmChgPayName", window);
            // The window comes up on the texts typed in the grid.
            EXPECT_EQ(w->findChild<QLineEdit*>("txtPayName")->text(), "bank");
            EXPECT_EQ(w->findChild<QLineEdit*>("txtPayFor")->text(), "fees");
            EXPECT_TRUE(hands::ClickButton(w, "cmdChgPayName_8"));
        } else {
            EXPECT_TRUE(hands::ClickButton(w, "Cancel"));
        }
    };
    hands::WhenShown("frmChgPayName", window);
    qint16 type = 1;
    qint32 position = 0;
    EXPECT_FALSE(AddPayeeFromGrid("bank", "fees", type, position));
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Payee:\r\n     bank/fees\r\nalready exists.");
    EXPECT_EQ(Count("SELECT * FROM Payee WHERE Entity_No = 1 AND UPPER(Pay_Name) = 'BANK'"), 1);
    EXPECT_EQ(StoredIndex(), (std::vector<qint32>{1, 3}));
}

// The only listed payee emptied and Page Down: it is deleted, there is nothing to step to, and
// the pass ends as after O&K (the payee entry box), never on payee 0, Void.
TEST_P(PayeeLookup, DeletingTheLastListedPayeeNeverOpensTheChangeWindowOnVoid) {
    InstallPayeeWindows();
    Store({{1, "Adams", ""}});
    Exec("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For, PayeePayor, MD) VALUES (1, 0, 'Void', '', 1, 0)");
    prompter.Answer(vb::vbYes).Answer(vb::vbOK); // "Delete Payee/Payor"; no payee to step to
    int changeWindows = 0, payBoxes = 0;
    EachShowing windows([&](QWidget* m, const std::function<void()>& again) {
        if (m->objectName() == "frmPayBox") {
            if (++payBoxes == 1) {
                again();
                PayBoxOK(m);
            } else {
                PayBoxClose(m);
            }
            return;
        }
        if (m->objectName() == "frmChgPayName") {
            again();
            if (++changeWindows == 1) {
                TypeNameAndFor(m, "", "");
                hands::Press(m, Qt::Key_PageDown);
            } else { // opened on payee 0: left at once
                EXPECT_TRUE(hands::ClickButton(m, "Cancel"));
            }
            return;
        }
        again();
        if (m->objectName() == "frmAlertB3") EXPECT_TRUE(hands::ClickButton(m, "cmdAlertB3_1"));
    });
    CurPay.Pay_No = 1;
    RunPayeeMenu(2, "Change or Delete Payee/Payor Name");
    EXPECT_EQ(changeWindows, 1);
    EXPECT_EQ(payBoxes, 2);
    EXPECT_EQ(prompter.PendingAnswers(), 0u);
    EXPECT_EQ(Value("SELECT Pay_Name FROM Payee WHERE Entity_No = 1 AND Pay_No = 0").toString(), "Void");
    EXPECT_EQ(Value("SELECT Pay_Name FROM Payee WHERE Entity_No = 1 AND Pay_No = 1").toString(), "~Del~Adams (1)");
    EXPECT_TRUE(MemoryIndex().empty());
    EXPECT_EQ(Count("SELECT * FROM PayeeIdx WHERE Entity_No = 1 AND Index_No > 0 AND Pay_No = 1"), 0);
}

// ---- the seeded walk ----

struct WalkPayee {
    qint32 no;
    QString name, forText;
};

QString Key(const QString& text) {
    return text.trimmed().toUpper();
}

class PayeeWalk : public PayeeLookup {
protected:
    void SetUp() override {
        PayeeLookup::SetUp();
        InstallPayeeHooks(); // the remembered payees' look-up
        PayeeMaintenance().chgPayName = [this](int, QString& name, QString& forText, qint16& kind, QString& caption,
                                               qint16& result) {
            caption = "Payee";
            result = 0;
            if (answers.empty()) return;
            const auto [n, f] = answers.front();
            answers.pop_front();
            // What the window hands back: its texts trimmed.
            name = n.trimmed();
            forText = f.trimmed();
            kind = 3;
            result = 8;
        };
    }
    void TearDown() override {
        ResetTrnEngineHooks();
        PayeeLookup::TearDown();
    }
    // The listed payees as stored, in index order (one query).
    std::vector<WalkPayee> Listed() {
        std::vector<WalkPayee> list;
        auto conn = Database().OpenConnection();
        db::Recordset rs(*conn);
        rs.Open("SELECT p.Pay_No, p.Pay_Name, p.Pay_For FROM PayeeIdx i JOIN Payee p ON p.Entity_No = i.Entity_No "
                "AND p.Pay_No = i.Pay_No WHERE i.Entity_No = 1 AND i.Index_No > 0 ORDER BY i.Index_No");
        while (!rs.Eof()) {
            list.push_back({rs.Value(0).toInt(), rs.Value(1).toString(), rs.Value(2).toString()});
            rs.MoveNext();
        }
        return list;
    }
    std::deque<std::pair<QString, QString>> answers;
};

QString RandomText(QRandomGenerator& rng, const QStringList& words) {
    QString text = words[int(rng.bounded(words.size()))];
    if (rng.bounded(3) == 0) text += (rng.bounded(2) ? " " : "  ") + words[int(rng.bounded(words.size()))];
    switch (rng.bounded(4)) {
    case 0: text = text.toUpper(); break;
    case 1: text = text.toLower(); break;
    default: break;
    }
    if (rng.bounded(5) == 0) text = " " + text + " ";
    return text;
}

TEST_P(PayeeWalk, AddsRenamesAndMergesLeaveNoDuplicateAndEveryPayeeFound) {
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator rng(seed);
    const QStringList names = {"Bank", "Bank Charges", "Bank of America", "Banks", "Bäckerei", "Straße",
                               "STRASSE", "Strasse Nord", "Ünion", "Zeta", "Adams", "Ada", "Café", "Cafe"};
    const QStringList fors = {"", "", "Fees", "Fee", "Rent", "rent", "Übung", "Maß"};
    Store({});
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::vector<WalkPayee> before = Listed();
        const int what = before.empty() ? 0 : int(rng.bounded(10));
        QString name = RandomText(rng, names);
        QString forText = RandomText(rng, fors).trimmed().isEmpty() ? QString() : RandomText(rng, fors);
        if (what >= 8) { // a merge: another payee's name in any case
            const WalkPayee& other = before[rng.bounded(quint32(before.size()))];
            name = rng.bounded(2) ? other.name.toUpper() : other.name.toLower();
            forText = other.forText;
        }
        auto exists = [&](qint32 except) {
            for (const WalkPayee& p : before)
                if (p.no != except && Key(p.name) == Key(name) && Key(p.forText) == Key(forText)) return true;
            return false;
        };
        prompter.Clear();
        if (what < 5) {
            answers = {{name, forText}};
            if (exists(-1)) prompter.Answer(vb::vbOK); // "already exists."
            qint16 type = 3;
            qint32 position = 0;
            AddPayeeFromGrid(name, forText, type, position);
        } else {
            const WalkPayee& p = before[rng.bounded(quint32(before.size()))];
            if (exists(p.no)) prompter.Answer(vb::vbYes).Answer(vb::vbOK); // merge, report
            answers = {{name, forText}};
            PayeeSession s;
            CurPay.Pay_No = p.no;
            BeginPayeeSession(s);
            qint16 code = 0;
            RunChangeNameDialog(s, code);
        }
        ASSERT_EQ(prompter.PendingAnswers(), 0u) << name.toStdString() << "/" << forText.toStdString();

        const std::vector<WalkPayee> after = Listed();
        ASSERT_EQ(MemoryIndex(), StoredIndex());
        std::set<std::pair<QString, QString>> keys;
        for (const WalkPayee& p : after) {
            EXPECT_FALSE(p.name.startsWith("~Del")) << p.no;
            EXPECT_TRUE(keys.insert({Key(p.name), Key(p.forText)}).second)
                << "two payees named " << p.name.toStdString() << "/" << p.forText.toStdString();
        }
        for (size_t i = 0; i < after.size(); ++i) {
            const WalkPayee& p = after[i];
            SCOPED_TRACE(p.name.toStdString() + "/" + p.forText.toStdString());
            EXPECT_EQ(FindPayeeExact(p.name, p.forText), qint32(i) + 1);
            // A remembered payee is its name: the look-up that turns it back into a payee
            // finds this one, never another that begins with the same texts.
            CurPay = PAYRec();
            const QString text = p.forText.isEmpty() ? p.name : p.name + "/" + p.forText;
            EXPECT_EQ(TrnEngineHooks().findPayeeByName(text), qint32(i) + 1);
            EXPECT_EQ(CurPay.Pay_No, p.no);
        }
        if (HasFailure()) return;
    }
}

} // namespace

MARAVEL_DB_ENGINES(PayeeLookup);
MARAVEL_DB_ENGINES(PayeeWalk);
