// Automatic Entries keeps what the user typed, whatever ends the typing: an account or action
// typed over a line's (no Enter) and then O&K or Next clicked, another cell clicked first, or
// Cancel and Yes to "Save changes before exiting?", is the line's when the lines are stored; an
// amount left in its cell's editor makes the title-bar close ask to save it; an unknown account
// stops O&K with its box; an empty row inserted between lines loses none of the lines after it.
// Driven through the payee menu and the real windows, stored and read back, on both engines.
#include "payee_test_support.h"

#include "data/transactions/record_wrappers.h"
#include "payees/auto_entry_lines.h"
#include "payees/frmAutoEntry3.h"
#include "payees/payee_dialog_drivers.h"
#include "payees/payee_windows.h"
#include "support/hands.h"
#include "support/window_system.h"

#include <QApplication>

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace mv;

namespace {

// Gas Company's lines: 1 the multiple distribution, 2 Utilities and 3 Electric with factors.
class AutoEntryTyped : public PayeeDbTest {
protected:
    void SetUp() override {
        PayeeDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        InstallPayeeWindows();
        Store({{7, "Gas Company", ""}});
        Exec("UPDATE Payee SET MD = 1 WHERE Pay_No = 7");
        Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) VALUES "
             "(1, 30, 'Utilities', 30100, 0), (1, 31, 'Water', 30200, 0), (1, 32, 'Electric', 30300, 0)");
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 3, 0), (1, 30, 1), (1, 31, 2), "
             "(1, 32, 3)");
        Exec("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Pay_Memo, Amount) VALUES "
             "(1, 7, 0, 1, 16, '', 0), (1, 7, 1, 30, 64, '', 0.6), (1, 7, 2, 32, 64, '', 0.4)");
    }
    void TearDown() override {
        ResetPayeeMaintenanceHooks();
        SetPerTransWindow({});
        SetAdrInfoWindow({});
        PayeeDbTest::TearDown();
    }
    // Automatic Entries for Gas Company: `act` works the window; the payee box that follows is
    // cancelled, which ends the run.
    // With `cancelFromAct` the act says when the payee box that follows is to be cancelled
    // (CancelNextPayBox, just before its last click): an act that waits on the window system a
    // while would outlast a watch started with it.
    void Run(const std::function<void(frmAutoEntry3*)>& act, bool cancelFromAct = false) {
        hands::WhenShown("frmPayBox", [act, cancelFromAct](QWidget* box) {
            hands::WhenShown("frmAutoEntry3", [act, cancelFromAct](QWidget* w) {
                if (!cancelFromAct) CancelNextPayBox();
                act(static_cast<frmAutoEntry3*>(w));
            });
            EXPECT_TRUE(hands::ClickButton(box, "cmdPayBox_4"));
        });
        CurPay.Pay_No = 7;
        RunPayeeMenu(4, "Automatic Entries");
    }
    static void CancelNextPayBox() {
        hands::WhenShown("frmPayBox", [](QWidget* next) { hands::ClickButton(next, "cmdPayBox_5"); });
    }
    // Clicks the line's cell (1 Account, 2 Action, 4 Amount/Memo) and types over what it holds,
    // without ending the typing.
    static void TypeOver(frmAutoEntry3* w, int line, int col, const QString& text) {
        if (col > 2) {
            hands::TypeIntoCell(w->grdAutoEntry, line - 1, col - 1, text, Qt::Key_unknown);
            ASSERT_NE(hands::CellEditor(w->grdAutoEntry), nullptr);
            return;
        }
        hands::ClickCell(w->grdAutoEntry, line - 1, col - 1);
        {
            QComboBox* box = col == 1 ? w->cboAccount : w->cboAction;
            ASSERT_TRUE(box->hasFocus());
            hands::Press(w, Qt::Key_A, Qt::ControlModifier);
            hands::Type(w, text);
            ASSERT_EQ(box->currentText(), text);
        }
    }
    QVariant Line(int lineNo, const char* column) {
        return Value(QString("SELECT %1 FROM PayeeAE WHERE Entity_No = 1 AND Pay_No = 7 AND Line_No = %2")
                         .arg(column)
                         .arg(lineNo));
    }
};

// How the typing is left: the command clicked, with the answers its boxes get.
struct TypedRoute {
    const char* name;
    std::vector<int> answers;
    std::function<void(frmAutoEntry3*)> run;
};

const std::vector<TypedRoute>& TypedRoutes() {
    static const std::vector<TypedRoute> routes = {
        {"OK", {}, [](frmAutoEntry3* w) { EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_8")); }},
        {"Next", {},
         [](frmAutoEntry3* w) {
             // The only payee comes again: its second showing is cancelled.
             hands::WhenShown("frmAutoEntry3", [](QWidget* again) { hands::ClickButton(again, "cmdAutoEntry_9"); });
             EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_6"));
         }},
        {"AnotherCellThenOK", {},
         [](frmAutoEntry3* w) {
             hands::ClickCell(w->grdAutoEntry, 4, 3);
             EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_8"));
         }},
        {"CancelThenYes", {vb::vbYes}, [](frmAutoEntry3* w) { EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_9")); }},
    };
    return routes;
}

class AutoEntryTypedRoutes : public AutoEntryTyped {};

} // namespace

// Water typed over line 2's Utilities, 65 over its action 64: each is the line's, by every route.
TEST_P(AutoEntryTypedRoutes, WhatIsTypedIsTheLines) {
    for (const TypedRoute& route : TypedRoutes()) {
        for (const bool action : {false, true}) {
            SCOPED_TRACE(std::string(route.name) + (action ? ", action typed" : ", account typed"));
            Exec("UPDATE PayeeAE SET Account_No = 30, Pay_Action = 64 WHERE Pay_No = 7 AND Line_No = 1");
            prompter.Clear();
            for (int answer : route.answers)
                prompter.Answer(answer);
            Run([&](frmAutoEntry3* w) {
                TypeOver(w, 2, action ? 2 : 1, action ? "65" : "Water");
                route.run(w);
            });
            if (!route.answers.empty()) {
                ASSERT_EQ(prompter.Boxes().size(), 1u);
                EXPECT_EQ(prompter.Boxes()[0].prompt, "Save changes before exiting?");
            } else {
                EXPECT_TRUE(prompter.Boxes().empty());
            }
            EXPECT_EQ(Line(1, "Account_No").toInt(), action ? 30 : 31);
            EXPECT_EQ(Line(1, "Pay_Action").toInt(), action ? 65 : 64);
            EXPECT_EQ(Line(2, "Account_No").toInt(), 32) << "the next line stays";
        }
    }
}

// An account that is no account, typed and O&K clicked: its box, and the window stays with the
// line as it was; the Cancel that follows asks to save and No stores nothing.
TEST_P(AutoEntryTypedRoutes, AnUnknownAccountStopsOK) {
    prompter.Answer(vb::vbOK).Answer(vb::vbNo);
    bool stayed = false;
    QString shown;
    Run([&](frmAutoEntry3* w) {
        TypeOver(w, 2, 1, "Nowhere");
        EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_8"));
        stayed = w->isVisible();
        shown = w->cboAccount->currentText();
        if (stayed) EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_9"));
    });
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].prompt.toUpper(), "ACCOUNT:\r\n     NOWHERE\r\nNOT FOUND.");
    EXPECT_EQ(prompter.Boxes()[1].prompt, "Save changes before exiting?");
    EXPECT_TRUE(stayed);
    EXPECT_EQ(shown, "Utilities");
    EXPECT_EQ(Line(1, "Account_No").toInt(), 30);
}

// An amount left in its cell's editor: the title-bar close asks to save it, and Yes stores it.
TEST_P(AutoEntryTypedRoutes, TheTitleBarCloseAsksToSaveAnAmountInItsEditor) {
    prompter.Answer(vb::vbYes);
    Run([&](frmAutoEntry3* w) {
        TypeOver(w, 3, 4, "75"); // the factor in percent
        w->windowHandle()->close();
    });
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Save changes before exiting?");
    EXPECT_NEAR(Line(2, "Amount").toDouble(), 0.75, 1e-9);
    EXPECT_NEAR(Line(1, "Amount").toDouble(), 0.6, 1e-9);
}

// In&sert on line 2 and O&K at once: the empty row is left out and every line is stored.
TEST_P(AutoEntryTypedRoutes, AnEmptyInsertedRowLosesNoLine) {
    Run([&](frmAutoEntry3* w) {
        hands::ClickCell(w->grdAutoEntry, 1, 0);
        EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_13"));
        EXPECT_EQ(w->grdAutoEntry->item(1, 0) ? w->grdAutoEntry->item(1, 0)->text() : QString(), "");
        EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_8"));
    });
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(Value("SELECT COUNT(*) FROM PayeeAE WHERE Pay_No = 7 AND Pay_Action <> 0").toInt(), 3);
    EXPECT_EQ(Line(0, "Pay_Action").toInt(), 16);
    EXPECT_EQ(Line(1, "Account_No").toInt(), 30);
    EXPECT_EQ(Line(2, "Account_No").toInt(), 32);
    EXPECT_NEAR(Line(2, "Amount").toDouble(), 0.4, 1e-9);
}

// Steps a user takes between typing over line 2 (no Enter) and O&K: the row gone to by Alt+digit,
// Ctrl+Home or Ctrl+End takes the value typed with it; a resize, a maximise and a switch to another
// program and back leave it in its box, still being typed. Either way what the line shows is what
// O&K stores: Water (31) for the account typed, 65 for the action. Tab first is the control.
TEST_P(AutoEntryTypedRoutes, WhatIsTypedSurvivesTheStepsBeforeOK) {
    const struct Step {
        const char* name;
        bool takes; // the line's cell shows the value taken; else its box still holds it
        std::function<void(frmAutoEntry3*)> run;
    } steps[] = {
        {"Alt+4", true, [](frmAutoEntry3* w) { hands::Press(w, Qt::Key_4, Qt::AltModifier); }},
        {"Ctrl+Home", true, [](frmAutoEntry3* w) { hands::Press(w, Qt::Key_Home, Qt::ControlModifier); }},
        {"Ctrl+End", true, [](frmAutoEntry3* w) { hands::Press(w, Qt::Key_End, Qt::ControlModifier); }},
        {"resize", false,
         [](frmAutoEntry3* w) {
             if (w->isMaximized()) {
                 w->showNormal();
                 EXPECT_TRUE(windowsystem::WaitForWindowManager(w, [&] { return !w->isMaximized(); }));
             }
             const QSize wanted = w->size() + QSize(90, 60);
             w->resize(wanted);
             EXPECT_TRUE(windowsystem::WaitForWindowManager(w, [&] { return w->size() == wanted; }))
                 << windowsystem::Describe(w);
         }},
        {"maximise", false,
         [](frmAutoEntry3* w) {
             // A window left maximised opens so again: it is brought back to its size first.
             if (w->isMaximized()) {
                 w->showNormal();
                 EXPECT_TRUE(windowsystem::WaitForWindowManager(w, [&] { return !w->isMaximized(); }));
             }
             w->showMaximized();
             EXPECT_TRUE(windowsystem::WaitForWindowManager(w, [&] { return w->isMaximized(); }))
                 << windowsystem::Describe(w);
         }},
        {"another program and back", false,
         [](frmAutoEntry3* w) {
             QApplication::setActiveWindow(nullptr);
             hands::Settle();
             QApplication::setActiveWindow(w);
             hands::Settle();
         }},
        {"Tab", true, [](frmAutoEntry3* w) { hands::Press(w, Qt::Key_Tab); }},
    };
    for (const Step& step : steps) {
        for (const bool action : {false, true}) {
            SCOPED_TRACE(std::string(step.name) + (action ? ", action typed" : ", account typed"));
            Exec("UPDATE PayeeAE SET Account_No = 30, Pay_Action = 64 WHERE Pay_No = 7 AND Line_No = 1");
            prompter.Clear();
            QString shown, boxShows;
            Run([&](frmAutoEntry3* w) {
                TypeOver(w, 2, action ? 2 : 1, action ? "65" : "Water");
                step.run(w);
                hands::Settle();
                shown = w->grdAutoEntry->item(1, action ? 1 : 0)->text();
                boxShows = (action ? w->cboAction : w->cboAccount)->currentText();
                CancelNextPayBox();
                EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_8"));
            }, true);
            EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
            if (step.takes)
                EXPECT_EQ(shown, action ? "Account Balance x Factor" : "Water") << "the line took it";
            else
                EXPECT_EQ(boxShows, action ? "65" : "Water") << "still being typed";
            EXPECT_EQ(Line(1, "Account_No").toInt(), action ? 30 : 31);
            EXPECT_EQ(Line(1, "Pay_Action").toInt(), action ? 65 : 64);
            EXPECT_EQ(Line(2, "Account_No").toInt(), 32) << "the next line stays";
        }
    }
}

// A factor typed on line 3 (Enter), then the line's account typed: the factor stays the line's
// and O&K stores both. The account typed first and the factor after is the control.
TEST_P(AutoEntryTypedRoutes, AnAmountTypedStaysWhenItsLinesAccountIsTyped) {
    for (const bool amountFirst : {true, false}) {
        SCOPED_TRACE(amountFirst ? "amount, then account" : "account, then amount");
        Exec("UPDATE PayeeAE SET Account_No = 32, Amount = 0.4 WHERE Pay_No = 7 AND Line_No = 2");
        prompter.Clear();
        QString shown;
        Run([&](frmAutoEntry3* w) {
            for (int i = 0; i < 2; ++i) {
                if ((i == 0) == amountFirst) {
                    hands::TypeIntoCell(w->grdAutoEntry, 2, 3, "75"); // the factor in percent
                } else {
                    TypeOver(w, 3, 1, "Water");
                    hands::Press(w, Qt::Key_Return);
                }
            }
            shown = w->grdAutoEntry->item(2, 3)->text();
            EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_8"));
        });
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        EXPECT_DOUBLE_EQ(shown.toDouble(), 75) << shown.toStdString();
        EXPECT_EQ(Line(2, "Account_No").toInt(), 31);
        EXPECT_NEAR(Line(2, "Amount").toDouble(), 0.75, 1e-9);
    }
}

// An amount typed on a line, then its action typed in the action box: the line keeps the value
// as typed (75) under the new action, never the one it held before (0.4) nor the same number in
// another scale, whether the typing was ended with Enter or not: as if typed after the action.
TEST_P(AutoEntryTypedRoutes, AnAmountTypedStaysWhenItsLinesActionIsTyped) {
    struct Outcome {
        QString shown;
        double stored = 0;
        int action = 0;
    };
    int code = 0;
    const auto run = [&](int order) { // 0 action first; 1 amount first, ended; 2 amount first, left
        Exec("UPDATE PayeeAE SET Account_No = 32, Pay_Action = 64, Amount = 0.4 WHERE Pay_No = 7 AND Line_No = 2");
        prompter.Clear();
        Outcome o;
        Run([&](frmAutoEntry3* w) {
            if (code == 0) {
                // An action that shows the line's value again: an amount kind outside 64..103.
                const AccountRec saved = CurAct;
                const int kind = AccountKindOf(32);
                CurAct = saved;
                for (int c = 104; c <= 112 && code == 0; ++c)
                    if (ActionRefusal(c, 3, kind, w->Lines().md, w->Lines()).isEmpty()) code = c;
                ASSERT_NE(code, 0);
            }
            const auto typeAction = [&] {
                TypeOver(w, 3, 2, QString::number(code));
                hands::Press(w, Qt::Key_Return);
            };
            if (order == 0) typeAction();
            hands::TypeIntoCell(w->grdAutoEntry, 2, 3, "75", order == 2 ? Qt::Key_unknown : Qt::Key_Return);
            if (order != 0) typeAction();
            o.shown = w->grdAutoEntry->item(2, 3)->text();
            EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_8"));
        });
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        o.stored = Line(2, "Amount").toDouble();
        o.action = Line(2, "Pay_Action").toInt();
        return o;
    };
    const Outcome control = run(0);
    ASSERT_EQ(control.action, code);
    EXPECT_DOUBLE_EQ(control.stored, 75);
    for (const int order : {1, 2}) {
        SCOPED_TRACE(order == 1 ? "amount ended with Enter, then the action" : "amount in its editor, then the action");
        const Outcome o = run(order);
        EXPECT_EQ(o.action, code);
        EXPECT_DOUBLE_EQ(o.shown.toDouble(), 75) << o.shown.toStdString();
        EXPECT_DOUBLE_EQ(o.stored, control.stored);
    }
}

// A value typed over line 3's (no Enter), then an action typed that keeps values of another
// kind, or none: a box names the value and the action, and its default, No, keeps the value and
// the old action (Cancel and No then leave the stored line as it was); Yes takes the action and
// clears the value. An action that keeps the same kind keeps the value as typed, with no box.
TEST_P(AutoEntryTypedRoutes, AValueTheNewActionCannotKeepIsNamedBeforeItGoes) {
    struct Case {
        const char* name;
        const char* line; // line 3 as stored: account, action, amount, memo
        QString typed;
        int low, high; // the new action: the first of these the line allows
        bool kindKept;
    };
    const Case cases[] = {
        {"amount to memo", "0, 104, 40, ''", "75", 120, 124, false},
        {"memo to amount", "32, 123, 0, 'Gas bill'", "Qz note", 104, 106, false},
        {"amount to a worked-out value", "32, 64, 0.4, ''", "75", 33, 34, false},
        {"amount to amount", "32, 64, 0.4, ''", "75", 104, 106, true},
        {"memo to memo", "0, 123, 0, 'Gas bill'", "Qz note", 120, 122, true},
    };
    for (const Case& c : cases) {
        const bool memoLine = c.typed.startsWith('Q');
        for (const int answer : c.kindKept ? std::vector<int>{0} : std::vector<int>{vb::vbNo, vb::vbYes}) {
            SCOPED_TRACE(std::string(c.name) + (answer == vb::vbYes ? ", Yes" : answer == vb::vbNo ? ", No" : ""));
            Exec("DELETE FROM PayeeAE WHERE Pay_No = 7 AND Line_No = 2");
            Exec(QString("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Amount, Pay_Memo) "
                         "VALUES (1, 7, 2, %1)")
                     .arg(c.line));
            const int from = Line(2, "Pay_Action").toInt();
            prompter.Clear();
            if (answer) prompter.Answer(answer);
            if (answer == vb::vbNo) prompter.Answer(vb::vbNo); // "Save changes before exiting?"
            int code = 0;
            QString shown, caption;
            Run([&](frmAutoEntry3* w) {
                const AccountRec saved = CurAct;
                const int kind = AccountKindOf(w->Lines().accounts[2]);
                CurAct = saved;
                for (int k = c.low; k <= c.high && code == 0; ++k)
                    if (k != from && ActionRefusal(k, 3, kind, w->Lines().md, w->Lines()).isEmpty()) code = k;
                if (code != 0) {
                    hands::TypeIntoCell(w->grdAutoEntry, 2, 3, c.typed, Qt::Key_unknown);
                    TypeOver(w, 3, 2, QString::number(code));
                    hands::Press(w, Qt::Key_Return);
                    shown = w->grdAutoEntry->item(2, 3)->text();
                    caption = w->grdAutoEntry->item(2, 1)->text();
                }
                const bool cancel = answer == vb::vbNo || code == 0;
                EXPECT_TRUE(hands::ClickButton(w, cancel ? "cmdAutoEntry_9" : "cmdAutoEntry_8"));
            });
            ASSERT_NE(code, 0);
            const QString shownValue = memoLine ? shown : QString::number(shown.toDouble());
            const int action = Line(2, "Pay_Action").toInt();
            const QString memo = Line(2, "Pay_Memo").toString();
            const double amount = Line(2, "Amount").toDouble();
            if (c.kindKept) {
                EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
                EXPECT_EQ(shownValue, c.typed);
                EXPECT_EQ(action, code);
                if (memoLine)
                    EXPECT_EQ(memo, c.typed);
                else
                    EXPECT_DOUBLE_EQ(amount, 75); // as 75 typed under the new action
                continue;
            }
            ASSERT_GE(prompter.Boxes().size(), 1u);
            const vb::MessageBoxRequest& box = prompter.Boxes()[0];
            EXPECT_TRUE(box.prompt.contains(c.typed)) << box.prompt.toStdString();
            EXPECT_TRUE(box.prompt.contains(ActionCaption(code))) << box.prompt.toStdString();
            EXPECT_EQ(box.defaultAnswer(), vb::vbNo) << box.prompt.toStdString();
            if (answer == vb::vbNo) {
                EXPECT_EQ(shownValue, c.typed);
                EXPECT_EQ(caption, ActionCaption(from));
                EXPECT_EQ(action, from);
            } else {
                EXPECT_EQ(prompter.Boxes().size(), 1u) << prompter.LastBox().prompt.toStdString();
                EXPECT_EQ(action, code);
                EXPECT_TRUE(memo.isEmpty()) << memo.toStdString();
                EXPECT_DOUBLE_EQ(amount, 0);
            }
        }
    }
}

// A zero typed over line 3's factor, then an action that keeps no amount: nothing is lost, so
// no box asks; the line takes the action.
TEST_P(AutoEntryTypedRoutes, AZeroAmountGivesWayToANewActionWithoutABox) {
    Exec("UPDATE PayeeAE SET Account_No = 32, Pay_Action = 64, Amount = 0.4 WHERE Pay_No = 7 AND Line_No = 2");
    int code = 0;
    Run([&](frmAutoEntry3* w) {
        const AccountRec saved = CurAct;
        const int kind = AccountKindOf(32);
        CurAct = saved;
        for (int k = 33; k <= 34 && code == 0; ++k)
            if (ActionRefusal(k, 3, kind, w->Lines().md, w->Lines()).isEmpty()) code = k;
        if (code != 0) {
            hands::TypeIntoCell(w->grdAutoEntry, 2, 3, "0.00", Qt::Key_unknown);
            TypeOver(w, 3, 2, QString::number(code));
            hands::Press(w, Qt::Key_Return);
        }
        EXPECT_TRUE(hands::ClickButton(w, code == 0 ? "cmdAutoEntry_9" : "cmdAutoEntry_8"));
    });
    ASSERT_NE(code, 0);
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(Line(2, "Pay_Action").toInt(), code);
}

// An amount typed over line 3's factor (no Enter), then "Memo" picked in its Chg/Dep cell: a
// box names the amount and Enter Memo; No (the default) keeps the amount and the factor, Yes
// makes it a memo line. "Dep" keeps the amount without a box.
TEST_P(AutoEntryTypedRoutes, AnAmountIsNamedBeforeTheChgDepCellMakesItsLineAMemo) {
    struct Case {
        const char* pick;
        int answer; // 0: no box
        int action;
        double amount;
    };
    const Case cases[] = {{"Memo", vb::vbNo, 64, 0.75}, {"Memo", vb::vbYes, 113, 0}, {"Dep", 0, -64, 0.75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pick) + (c.answer == vb::vbYes ? ", Yes" : c.answer == vb::vbNo ? ", No" : ""));
        Exec("UPDATE PayeeAE SET Account_No = 32, Pay_Action = 64, Amount = 0.4 WHERE Pay_No = 7 AND Line_No = 2");
        prompter.Clear();
        if (c.answer) prompter.Answer(c.answer);
        QString shown;
        Run([&](frmAutoEntry3* w) {
            hands::TypeIntoCell(w->grdAutoEntry, 2, 3, "75", Qt::Key_unknown);
            hands::TypeIntoCell(w->grdAutoEntry, 2, 2, QString(c.pick).left(1));
            shown = w->grdAutoEntry->item(2, 3)->text();
            EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_8"));
        });
        if (c.answer) {
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            const vb::MessageBoxRequest& box = prompter.Boxes()[0];
            EXPECT_TRUE(box.prompt.contains("75")) << box.prompt.toStdString();
            EXPECT_TRUE(box.prompt.contains(ActionCaption(113))) << box.prompt.toStdString();
            EXPECT_EQ(box.defaultAnswer(), vb::vbNo);
        } else {
            EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        }
        EXPECT_EQ(shown, c.amount ? "75" : "");
        EXPECT_EQ(Line(2, "Pay_Action").toInt(), c.action);
        EXPECT_DOUBLE_EQ(Line(2, "Amount").toDouble(), c.amount);
    }
}

// An amount typed on the empty line after the entries, then an account typed on that line: the
// line takes Enter Amount and the amount stays as typed, for O&K to refuse with its box; it is
// never cleared unsaid.
TEST_P(AutoEntryTypedRoutes, AnAmountOnAnEmptyLineStaysWhenItsAccountIsTyped) {
    prompter.Answer(vb::vbOK).Answer(vb::vbNo); // the refusal; "Save changes before exiting?"
    QString shown;
    bool stayed = false;
    Run([&](frmAutoEntry3* w) {
        hands::TypeIntoCell(w->grdAutoEntry, 3, 3, "12.50", Qt::Key_unknown);
        TypeOver(w, 4, 1, "Water");
        hands::Press(w, Qt::Key_Return);
        shown = w->grdAutoEntry->item(3, 3)->text();
        EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_8"));
        stayed = w->isVisible();
        if (stayed) EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_9"));
    });
    EXPECT_EQ(shown, "12.50");
    EXPECT_TRUE(stayed);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("Amount is not allowed for the Action Enter Amount."))
        << prompter.Boxes()[0].prompt.toStdString();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM PayeeAE WHERE Pay_No = 7 AND Pay_Action <> 0").toInt(), 3);
}

// An amount typed on an empty row inserted between lines, then O&K: a box names the amount and
// its line, the window stays on it, and nothing is stored; Cancel and No end it.
TEST_P(AutoEntryTypedRoutes, AnAmountOnAnEmptyInsertedRowIsNamedNotDropped) {
    {
        prompter.Clear();
        prompter.Answer(vb::vbOK).Answer(vb::vbNo);
        bool stayed = false;
        int row = -1, col = -1;
        Run([&](frmAutoEntry3* w) {
            hands::ClickCell(w->grdAutoEntry, 1, 0);
            EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_13"));
            hands::TypeIntoCell(w->grdAutoEntry, 1, 3, "12.50");
            EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_8"));
            stayed = w->isVisible();
            row = w->grdAutoEntry->currentRow();
            col = w->grdAutoEntry->currentColumn();
            if (stayed) EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_9"));
        });
        ASSERT_EQ(prompter.Boxes().size(), 2u);
        EXPECT_TRUE(prompter.Boxes()[0].prompt.contains("12.50")) << prompter.Boxes()[0].prompt.toStdString();
        EXPECT_TRUE(prompter.Boxes()[0].prompt.contains("line 2")) << prompter.Boxes()[0].prompt.toStdString();
        EXPECT_EQ(prompter.Boxes()[1].prompt, "Save changes before exiting?");
        EXPECT_TRUE(stayed);
        EXPECT_EQ(row, 1);
        EXPECT_EQ(col, 3);
        EXPECT_EQ(Line(1, "Account_No").toInt(), 30);
        EXPECT_EQ(Value("SELECT COUNT(*) FROM PayeeAE WHERE Pay_No = 7 AND Pay_Action <> 0").toInt(), 3);
    }
}

// A value typed on a line whose action keeps none, then O&K: a box names it and its action; No
// (the default) keeps the window open on it and stores nothing, Yes stores the line without it.
// With Enter first the same; a value the action keeps, or nothing typed, asks nothing.
TEST_P(AutoEntryTypedRoutes, AValueTheActionKeepsNotIsNamedAtOK) {
    struct Case {
        const char* name;
        const char* line3; // line 3 as stored: account, action, amount, memo
        int line;          // where it is typed
        QString typed;     // empty: nothing typed
        bool enter;
        int answer; // 0: no box
        int caption; // the action the box names
    };
    const Case cases[] = {
        {"-5 on Enter Amount, No", "32, 64, 0.4, ''", 1, "-5", false, vb::vbNo, 16},
        {"-5 on Enter Amount, Yes", "32, 64, 0.4, ''", 1, "-5", false, vb::vbYes, 16},
        {"-5 on Enter Amount with Enter, No", "32, 64, 0.4, ''", 1, "-5", true, vb::vbNo, 16},
        {"memo on Enter Memo, No", "0, 113, 0, ''", 3, "Qz note", false, vb::vbNo, 113},
        {"memo on Enter Memo, Yes", "0, 113, 0, ''", 3, "Qz note", true, vb::vbYes, 113},
        {"a factor kept", "32, 64, 0.4, ''", 3, "75", false, 0, 0},
        {"nothing typed", "0, 113, 0, ''", 0, "", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM PayeeAE WHERE Pay_No = 7 AND Line_No = 2");
        Exec(QString("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Amount, Pay_Memo) "
                     "VALUES (1, 7, 2, %1)")
                 .arg(c.line3));
        const int action3 = Line(2, "Pay_Action").toInt();
        prompter.Clear();
        if (c.answer) prompter.Answer(c.answer);
        if (c.answer == vb::vbNo) prompter.Answer(vb::vbNo); // "Save changes before exiting?"
        bool stayed = false;
        QString shown;
        int row = -1;
        Run([&](frmAutoEntry3* w) {
            if (c.line)
                hands::TypeIntoCell(w->grdAutoEntry, c.line - 1, 3, c.typed, c.enter ? Qt::Key_Return : Qt::Key_unknown);
            EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_8"));
            stayed = w->isVisible();
            if (c.line) shown = w->grdAutoEntry->item(c.line - 1, 3)->text();
            row = w->grdAutoEntry->currentRow();
            if (stayed) EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_9"));
        });
        if (c.answer == 0) {
            EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
            EXPECT_FALSE(stayed);
            if (c.line == 3) EXPECT_DOUBLE_EQ(Line(2, "Amount").toDouble(), 0.75);
            continue;
        }
        ASSERT_GE(prompter.Boxes().size(), 1u);
        const vb::MessageBoxRequest& box = prompter.Boxes()[0];
        EXPECT_TRUE(box.prompt.contains(c.typed)) << box.prompt.toStdString();
        EXPECT_TRUE(box.prompt.contains(ActionCaption(c.caption))) << box.prompt.toStdString();
        EXPECT_EQ(box.defaultAnswer(), vb::vbNo);
        EXPECT_EQ(stayed, c.answer == vb::vbNo);
        if (c.answer == vb::vbNo) {
            EXPECT_EQ(shown, c.typed);
            EXPECT_EQ(row, c.line - 1);
        } else {
            EXPECT_EQ(prompter.Boxes().size(), 1u) << prompter.LastBox().prompt.toStdString();
        }
        EXPECT_EQ(Line(2, "Pay_Action").toInt(), action3);
        EXPECT_TRUE(Line(2, "Pay_Memo").toString().isEmpty());
        EXPECT_DOUBLE_EQ(Line(0, "Amount").toDouble(), 0);
    }
}

// 12.50 typed on the empty line 5, then End Entries (0) typed as line 4's action: a box names
// the amount and its line; No (the default) keeps it, Yes clears it. Nothing typed: no box.
TEST_P(AutoEntryTypedRoutes, EndEntriesNamesATypedAmountItWouldClear) {
    struct Case {
        const char* name;
        QString typed;
        bool enter;
        int answer; // 0: no box
    };
    const Case cases[] = {
        {"No", "12.50", false, vb::vbNo},
        {"Enter first, No", "12.50", true, vb::vbNo},
        {"Yes", "12.50", false, vb::vbYes},
        {"nothing typed", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Clear();
        if (c.answer) prompter.Answer(c.answer);
        prompter.Answer(vb::vbNo); // "Save changes before exiting?"
        QString shown, caption;
        Run([&](frmAutoEntry3* w) {
            if (!c.typed.isEmpty())
                hands::TypeIntoCell(w->grdAutoEntry, 4, 3, c.typed, c.enter ? Qt::Key_Return : Qt::Key_unknown);
            TypeOver(w, 4, 2, "0");
            hands::Press(w, Qt::Key_Return);
            shown = w->grdAutoEntry->item(4, 3) ? w->grdAutoEntry->item(4, 3)->text() : QString();
            caption = w->grdAutoEntry->item(3, 1)->text();
            EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_9"));
        });
        EXPECT_EQ(caption, ActionCaption(0));
        if (c.answer == 0) {
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        ASSERT_GE(prompter.Boxes().size(), 1u);
        const vb::MessageBoxRequest& box = prompter.Boxes()[0];
        EXPECT_TRUE(box.prompt.contains("12.50")) << box.prompt.toStdString();
        EXPECT_TRUE(box.prompt.contains("line 5")) << box.prompt.toStdString();
        EXPECT_EQ(box.defaultAnswer(), vb::vbNo);
        EXPECT_EQ(shown, c.answer == vb::vbNo ? "12.50" : "");
    }
}

MARAVEL_DB_ENGINES(AutoEntryTypedRoutes);
