// The Transaction Options window driven as a user would: its pages, Apply and the close
// question, the rights, the chart category, and the payee/payor assignment tree with what
// its save writes into the brokerage account's section of the options file.
#include "engine/core/engine_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/readers/trn_loader.h"
#include "options/assign_tree.h"
#include "options/trn_options.h"
#include "options/windows/frmMVTrnOptions.h"
#include "platform/ini/profile.h"
#include "shell/globals.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "support/step_copy.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <QWindow>
#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace mv;

namespace {

// This number serves twice: SetUp makes it the current brokerage account, and WriteOptions, Stored
// and PayeeKeys use it as the section name in the options file. The steps run by the other copy at
// the end of the file load the same section, so both sides work on the same keys.
const QString kSection = QStringLiteral("ACCT1");

// The tests work on a real options file in a temporary folder and a real window, while the payee
// list, the chart of accounts and the row matching are replaced by callbacks. A test writes the
// file with WriteOptions, opens the window, acts on its controls, then checks the file through
// Stored and the callbacks' records in applied, matched and listStarts.
class OptionsWindow : public ::testing::Test {
protected:
    // Resets come first and the test's own hooks after them, so that nothing set by an earlier
    // test remains. The same order holds for Services below: a fresh ServicesSet is assigned, then
    // filled.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Both folders point to the temporary one, which keeps the test away from real settings.
        // Being environment variables, they are also inherited by processes started later from
        // this one.
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toLocal8Bit());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toLocal8Bit());
        ResetTrnOptions();
        ResetTrnEngineHooks();
        ResetTrnEngine();
        LoadTrnCodes();
        OptionsFileName = QStringLiteral("Demo.mvo");
        SetBrokerAcctNo(kSection);
        SetBrokerId(QStringLiteral("TA"));
        // With the id "TA" set just above, this answers false, so the window builds the larger
        // tree of a broker that is not OFX. Tests that select keys such as dv-cs or wd-oa depend
        // on that.
        TrnEngineHooks().isOFXBroker = [](const QString& id) { return id == QLatin1String("OFX"); };
        auto& s = frmMVTrnOptions::Services();
        s = frmMVTrnOptions::ServicesSet();
        s.secDBAvailable = [] { return false; };
        s.accountQualifiers = [] { return QStringList{QStringLiteral("JOINT"), QStringLiteral("IRA")}; };
        // One entry is recorded for every call, holding the memo flag, so a test can tell both how
        // often the rows were updated and whether the memos were redone.
        s.applyOptionsToRows = [this](bool memos) { applied.push_back(memos); };
        s.matchTransactions = [this] { ++matched; };
        // Stands in for the payee lookup: 0 means not found. Blank text and names beginning with
        // "Nobody" are not found; another name gives number 3 and comes back trimmed as the
        // display text. Tests type "Nobody Known" to reach the refusal.
        s.findPayee = [](const QString& text, QString& display) -> long {
            if (text.startsWith(QLatin1String("Nobody")) || text.trimmed().isEmpty()) return 0;
            display = text.trimmed();
            return 3;
        };
        // Picks payee 42 on every call and notes the number the list was asked to open at. A
        // second call for the same node can therefore be checked to start at 42.
        s.selectPayeeList = [this](long start, const QString& text, long& no, QString& display) {
            listStarts.push_back(start);
            listTexts.push_back(text);
            no = 42;
            display = QStringLiteral("Picked Payee/Rent");
            return true;
        };
        frmMVTrnOptions::Rights() = frmMVTrnOptions::RightsSet();
        TrnOptionsHooks().accountUsable = [](long) { return true; };
        // Code 500 gives a name with an ampersand, so a test can check how the label shows it;
        // other codes give "Stocks".
        TrnOptionsHooks().readCategory = [](long code, QString& name, short& format) {
            name = code == 500 ? QStringLiteral("Bonds & Notes") : QStringLiteral("Stocks");
            format = 7;
            return true;
        };
    }
    // The window goes first, while the callbacks it may use are still in place. Services and
    // Rights outlive the fixture, and several callbacks capture this or a test's local variables,
    // so they are replaced before those objects are gone.
    void TearDown() override {
        window.reset();
        frmMVTrnOptions::Services() = frmMVTrnOptions::ServicesSet();
        frmMVTrnOptions::Rights() = frmMVTrnOptions::RightsSet();
    }
    // Opening with WriteOnly truncates the file, so afterwards it holds this one section and
    // nothing from an earlier round of a loop. The caller supplies complete lines ending in CR LF.
    void WriteOptions(const QByteArray& text) {
        QFile f(OptionsFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[" + kSection.toLatin1() + "]\r\n" + text);
    }
    QString Stored(const QString& key) const {
        return ini::ReadProfileValue(kSection, key, OptionsFilePath()).value_or(QStringLiteral("<none>"));
    }
    // A file that cannot be opened gives an empty array, the same as an empty file, so a test
    // comparing before and after should write the file first.
    QByteArray FileBytes() const {
        QFile f(OptionsFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The keys of the section that are tree nodes (a code alone or code-...).
    QStringList PayeeKeys() const {
        // A key counts when it is two characters long or has a dash as its third character: "dv"
        // and "by-cs-ibm" are kept, "Status" and "Setup" are not.
        QStringList keys;
        for (const QString& entry : ini::ProfileSectionEntries(kSection, OptionsFilePath())) {
            const QString key = entry.left(entry.indexOf('='));
            if (key.size() == 2 || key.mid(2, 1) == QLatin1String("-")) keys << key;
        }
        return keys;
    }
    // The new window is built before the old one is destroyed by the assignment, and a reference
    // from an earlier Open is dead afterwards. Destroying a window this way does not go through
    // close, so no question about unsaved changes is asked. Activating the window lets its
    // controls take the keyboard focus.
    frmMVTrnOptions& Open() {
        window = std::make_unique<frmMVTrnOptions>();
        window->show();
        QApplication::setActiveWindow(window.get());
        return *window;
    }
    // Looks the control up by its object name and gives null when there is none of that name and
    // type.
    template <typename T> T* Find(const char* name) { return window->findChild<T*>(QString::fromLatin1(name)); }
    // Numbers used by the tests: 1 is OK, 3 Apply, 5 to 7 choose the gain accounts, 9 lists the
    // known account numbers, 10 deletes one, 11 clears a node's payee, 12 opens the payee list and
    // 13 chooses the chart category.
    QPushButton* Button(int i) { return Find<QPushButton>(QStringLiteral("cmdMVTrnOpt_%1").arg(i).toLatin1()); }
    // Clicks near the left edge at half height, where a check box or radio button has its
    // indicator. The centre of a wide one can lie beyond its label, where a click does nothing.
    void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }
    // Find gives 0 for an unknown key and the root is node 1, hence the check for more than 0. A
    // failed ASSERT leaves this helper but not the calling test. The tree's page is brought to the
    // front first, since the controls on a hidden page cannot take focus.
    void SelectKey(const QString& key) {
        const int index = window->Tree().Find(key);
        ASSERT_GT(index, 0) << key.toStdString();
        window->tabMVTrnOpt->setCurrentIndex(3);
        window->SelectNode(index);
    }
    // Selecting everything makes the typed text replace the old one, and Return ends the entry.
    // With an empty text no key is typed, so the selected text stays and Return acts on it; a test
    // that wants an empty box has to delete the text before calling this.
    void TypePayee(const QString& text) {
        window->cboPay->setFocus();
        window->cboPay->lineEdit()->selectAll();
        QTest::keyClicks(window->cboPay->lineEdit(), text);
        QTest::keyClick(window->cboPay->lineEdit(), Qt::Key_Return);
    }

    // Declared before the window, so it is destroyed after it and the folder still exists while
    // the window goes away.
    QTemporaryDir dir;
    std::unique_ptr<frmMVTrnOptions> window;
    std::vector<bool> applied;
    // Counts the runs of the matching. A test that loops over cases has to set it back to 0
    // itself, since SetUp runs once for the whole test.
    int matched = 0;
    std::vector<long> listStarts;
    QStringList listTexts;
};

// ---------------------------------------------------------------- the option pages

TEST_F(OptionsWindow, ClosedAtOnceAsksNothingAndWritesNothing) {
    // No separate value for checks is written, so that list takes over the general one, and both
    // boxes must show 12 days.
    WriteOptions("Status=O\r\nNumberofMatchDays= 12\r\n");
    const QByteArray before = FileBytes();
    testsupport::ScopedPrompter prompter;
    auto& w = Open();
    EXPECT_EQ(w.windowTitle(), "Maravel Transaction Options");
    EXPECT_FALSE(w.Changed());
    EXPECT_TRUE(w.optStatus[1]->isChecked());
    EXPECT_EQ(w.cboMatchDays[0]->currentText(), "12 days");
    EXPECT_EQ(w.cboMatchDays[1]->currentText(), "12 days");
    // Escape closes the window; with nothing changed there must be no question and not a byte of
    // the file may differ, not even by a default being added.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(OptionsWindow, ApplyIsEnabledByAnEditAndOutstandingIsSaved) {
    testsupport::ScopedPrompter prompter;
    // Without a file the window opens with the defaults, so the status is C and the click on
    // optStatus[1] is a real change to O.
    auto& w = Open();
    EXPECT_FALSE(Button(3)->isEnabled());
    Click(w.optStatus[1]);
    EXPECT_TRUE(w.Changed());
    ASSERT_TRUE(Button(3)->isEnabled());
    Click(Button(3));
    EXPECT_FALSE(Button(3)->isEnabled());
    EXPECT_FALSE(w.Changed());
    EXPECT_EQ(Stored("Status"), "O");
    // Setup is written along with the changed option although nobody touched it in the window.
    EXPECT_EQ(Stored("Setup"), "1");
    // An option left as shown (a default the file lacks) is not written.
    EXPECT_EQ(Stored("NumberofMatchDays"), "<none>");
    EXPECT_EQ(GetStatus(), "O");
    // Apply updates the rows after any saved change, here with the memo flag off. Matching is run
    // again only if a match-day option changed, so it stays at 0.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_FALSE(applied[0]); // no memo option changed
    EXPECT_EQ(matched, 0);
    // A memo option and a match-day list: the rows are re-memoed and matched again.
    w.tabMVTrnOpt->setCurrentIndex(0);
    // The comment memos are on by default, so this click turns them off and the file gets 0.
    Click(w.chkMVTrnOpt[1]);
    // Setting the index in code does not send activated, which Qt reserves for a choice made by
    // the user, so the next line sends it by hand. Index 38 is the last of the 39 entries,
    // unlimited days, stored as 9999.
    w.cboMatchDays[1]->setCurrentIndex(38);
    emit w.cboMatchDays[1]->activated(38);
    Click(Button(3));
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_TRUE(applied[1]);
    EXPECT_EQ(matched, 1);
    EXPECT_EQ(Stored("MemosfromComments"), "0");
    EXPECT_EQ(Stored("NumberofMatchDaysforChecks"), "9999");
    EXPECT_TRUE(prompter.Boxes().empty());
}

// A stored value that the list does not offer falls back to a listed entry, and the next save
// writes that entry. 100 days is not offered, so the box shows "0 - Exact Date" and 0 is stored;
// 90 and 9999 are offered and survive.
TEST_F(OptionsWindow, MatchDaysForChecksBeyondThirty) {
    struct Case {
        const char* stored;
        const char* shown;
        const char* saved;
    } cases[] = {{"9999", "Unlimited Days", "9999"}, {"90", "90 days", "90"}, {"100", "0 - Exact Date", "0"}};
    for (const Case& c : cases) {
        // The file is rewritten without a status in each round, so the window opens at C again and
        // the click on optStatus[1] counts as a change that enables Apply. The memo count 10 is
        // shown as "Unlimited" and saved as 0.
        WriteOptions(QByteArray("NumberofMatchDaysforChecks=") + c.stored + "\r\nNumberofMemos=10\r\n");
        testsupport::ScopedPrompter prompter;
        auto& w = Open();
        EXPECT_EQ(w.cboMatchDays[1]->currentText(), c.shown) << c.stored;
        EXPECT_EQ(w.cboMatchDays[1]->count(), 39);
        EXPECT_EQ(w.cboMemos->currentText(), "Unlimited");
        Click(w.optStatus[1]);
        Click(Button(3));
        EXPECT_EQ(Stored("NumberofMatchDaysforChecks"), c.saved) << c.stored;
        EXPECT_EQ(Stored("NumberofMemos"), "0");
    }
}

TEST_F(OptionsWindow, ChangedWindowAsksOnCloseAndEachAnswerActs) {
    {
        testsupport::ScopedPrompter prompter;
        // Cancel must keep the window open with its edit still pending, so that the second close
        // asks again. No then closes it without writing the key.
        prompter.Answer(vb::vbCancel);
        auto& w = Open();
        Click(w.optPostMonth[2]);
        w.close();
        EXPECT_TRUE(w.isVisible());
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_EQ(prompter.LastBox().prompt, "Save changes before exiting?");
        prompter.Answer(vb::vbNo);
        w.close();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(Stored("PostMonth"), "<none>");
    }
    {
        testsupport::ScopedPrompter prompter;
        prompter.Answer(vb::vbYes);
        auto& w = Open();
        Click(w.optPostMonth[2]);
        // Escape takes the same way out as close: the question comes up, and Yes saves before the
        // window goes.
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(Stored("PostMonth"), "2");
    }
}

TEST_F(OptionsWindow, WithoutTheChangeRightEverythingCanBeSeenNothingChanged) {
    // The rights are replaced before the window opens, so that the controls come up in their
    // read-only state.
    frmMVTrnOptions::Rights().changeRight = [] { return false; };
    frmMVTrnOptions::Rights().deleteRight = [] { return false; };
    testsupport::ScopedPrompter prompter;
    auto& w = Open();
    for (int i : {1, 3, 5, 6, 7, 8, 10, 11, 12, 13}) EXPECT_FALSE(Button(i)->isEnabled()) << i;
    // These remain usable without the right to change anything; 9, for one, just lists the known
    // account numbers.
    for (int i : {2, 4, 9}) EXPECT_TRUE(Button(i)->isEnabled()) << i;
    // The check boxes are numbered from 1 to 14, so index 0 is left out.
    for (int i = 1; i <= 14; ++i) EXPECT_FALSE(w.chkMVTrnOpt[size_t(i)]->isEnabled()) << i;
    for (QWidget* c : {static_cast<QWidget*>(w.cboPay), static_cast<QWidget*>(w.cboMemos),
                       static_cast<QWidget*>(w.cboMatchDays[0]), static_cast<QWidget*>(w.cboMatchDays[1]),
                       static_cast<QWidget*>(w.cboAcctQual), static_cast<QWidget*>(w.optStatus[1]),
                       static_cast<QWidget*>(w.optSelect[3]), static_cast<QWidget*>(w.optRememberBy[2]),
                       static_cast<QWidget*>(w.optPostMonth[2]), static_cast<QWidget*>(w.optAddSectoCOA[3])})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    // The tree is browsed, the assignment frame shown, but a typed or listed payee changes nothing.
    SelectKey(QStringLiteral("dv"));
    EXPECT_TRUE(w.tvwMVTrnOpt->isEnabled());
    EXPECT_EQ(w.lblPay->text(), "Dividend Income");
    // The List button is disabled, so the method behind it is called directly: it must refuse by
    // itself, without reaching the payee list service.
    w.PickPayeeForNode();
    EXPECT_TRUE(listStarts.empty());
    w.close();
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(OptionsWindow, ChartCategoryChosenMarksTheChangeAndACancelKeepsTheOldOne) {
    WriteOptions("AddSectoCOA= 3\r\nAddSectoCOAActCode= 400\r\n");
    // The callback captures this by reference, so one service plays both parts: 0 is a cancelled
    // choice, 500 a category picked.
    long answer = 0;
    frmMVTrnOptions::Services().chooseChartCategory = [&](long preset, QString& name) {
        // Holds for both calls: after the cancel the old code 400 is still the one in force, so
        // the second choice starts there too.
        EXPECT_EQ(preset, 400);
        name = answer == 500 ? QStringLiteral("Bonds & Notes") : QString();
        return answer;
    };
    testsupport::ScopedPrompter prompter;
    auto& w = Open();
    EXPECT_EQ(w.lblAddSectoCOACatName->text(), "Stocks");
    w.tabMVTrnOpt->setCurrentIndex(1);
    ASSERT_TRUE(Button(13)->isEnabled());
    answer = 0; // cancelled
    Click(Button(13));
    EXPECT_FALSE(w.Changed());
    EXPECT_EQ(GetAddSectoCOAActCode(), 400);
    EXPECT_EQ(w.lblAddSectoCOACatName->text(), "Stocks");
    answer = 500;
    Click(Button(13));
    EXPECT_TRUE(w.Changed());
    EXPECT_TRUE(Button(3)->isEnabled());
    // The service returns the name with one ampersand and the label holds two, because a single
    // one in caption text marks an access key.
    EXPECT_EQ(w.lblAddSectoCOACatName->text(), "Bonds && Notes");
    Click(Button(3));
    EXPECT_EQ(Stored("AddSectoCOAActCode"), "500");
}

TEST_F(OptionsWindow, OKWithoutACategoryAsksForOneAndStaysOpen) {
    bool asked = false;
    // Returns 0, as if the user left the choice without a category, so the setting stays
    // incomplete and OK must not close the window.
    frmMVTrnOptions::Services().chooseChartCategory = [&](long, QString&) {
        asked = true;
        return 0L;
    };
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    auto& w = Open();
    w.tabMVTrnOpt->setCurrentIndex(1);
    // This choice is the one that needs a category, and none is set in an empty options file.
    Click(w.optAddSectoCOA[3]);
    Click(Button(1));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "Select a category to add securities to the Chart of Accounts.\r\n"
                                         "Use the Chart of Accounts Selection option to select a category.");
    // Apply saves the same state without the message.
    Click(Button(3));
    EXPECT_EQ(Stored("AddSectoCOA"), "3");
    EXPECT_EQ(prompter.Boxes().size(), 1u);
}

TEST_F(OptionsWindow, GainAccountChosenMarksTheChange) {
    std::vector<std::pair<int, QString>> calls;
    bool choose = false;
    frmMVTrnOptions::Services().selectSpecialAct = [&](int kind, const QString& title, bool& changed) {
        calls.emplace_back(kind, title);
        // While choose is false the service reports no change, as after a cancel, and the window
        // must stay unchanged. Once it is true, the buttons mark the window as changed.
        changed = choose;
    };
    testsupport::ScopedPrompter prompter;
    auto& w = Open();
    Click(Button(6));
    EXPECT_FALSE(w.Changed());
    choose = true;
    Click(Button(5));
    Click(Button(7));
    EXPECT_TRUE(w.Changed());
    ASSERT_EQ(calls.size(), 3u);
    // The kind passed on does not follow the button number: button 6 asks for kind 6, button 5 for
    // kind 4 and button 7 for kind 5. Exchanging them would store an account under the wrong gain.
    EXPECT_EQ(calls[0], std::make_pair(6, QStringLiteral("Long-term Capital Gains")));
    EXPECT_EQ(calls[1], std::make_pair(4, QStringLiteral("Short-term Capital Gains")));
    EXPECT_EQ(calls[2], std::make_pair(5, QStringLiteral("Unrealized Gains/Losses")));
}

TEST_F(OptionsWindow, SecuritiesPageExampleAndQualifier) {
    testsupport::ScopedPrompter prompter;
    auto& w = Open();
    w.tabMVTrnOpt->setCurrentIndex(1);
    EXPECT_EQ(w.lblExample->text(), "Example:");
    EXPECT_FALSE(w.cboAcctQual->isEnabled());
    // Box 10 puts the symbol into the example and box 13 the qualifier; the second one also
    // enables the qualifier list, which is disabled until then.
    Click(w.chkMVTrnOpt[10]);
    Click(w.chkMVTrnOpt[13]);
    EXPECT_EQ(w.lblExample->text(), "Example: Symbol/Qualifier");
    EXPECT_TRUE(w.cboAcctQual->isEnabled());
    // The service supplies JOINT before IRA, but the list is sorted, so IRA is at index 0 and
    // JOINT, chosen next, at index 1.
    EXPECT_EQ(w.cboAcctQual->itemText(0), "IRA");
    w.cboAcctQual->setCurrentIndex(1);
    emit w.cboAcctQual->activated(1);
    Click(Button(3));
    EXPECT_EQ(Stored("SecNameQual"), "JOINT");
    EXPECT_EQ(Stored("CreateSecNameQual"), "1");
    EXPECT_EQ(Stored("CreateSecNameSymbol"), "1");
}

TEST_F(OptionsWindow, LetterOnAButtonRunsTheButtonWithThatAccessKey) {
    int longTerm = 0;
    frmMVTrnOptions::Services().selectSpecialAct = [&](int kind, const QString&, bool& changed) {
        if (kind == 6) ++longTerm;
        changed = false;
    };
    testsupport::ScopedPrompter prompter;
    auto& w = Open();
    w.chkMVTrnOpt[3]->setFocus();
    // The letter is sent without Alt while a check box has the focus. It must still run the
    // long-term gains button, which is recognised by kind 6.
    QTest::keyClick(w.chkMVTrnOpt[3], Qt::Key_L, Qt::NoModifier);
    EXPECT_EQ(longTerm, 1);
}

TEST_F(OptionsWindow, DeleteEmptiesTheSectionAndTheListForgetsTheNumber) {
    WriteOptions("Status=O\r\n");
    // Two numbers are made known so that the test can see the deletion take out the one entered
    // and leave the other.
    AddKnownBrokerAcctNo(QStringLiteral("ACCT1"));
    AddKnownBrokerAcctNo(QStringLiteral("ACCT2"));
    testsupport::ScopedPrompter prompter;
    // The number to delete is typed into an input box and then confirmed in a message box; both
    // answers are scripted before the click, which does not return until the boxes are answered.
    prompter.Input(QStringLiteral("ACCT1"));
    prompter.Answer(vb::vbYes);
    auto& w = Open();
    Click(Button(10));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt,
              "Do you want to remove the Brokerage Account Number:\r\n     ACCT1\r\nfrom the list?");
    EXPECT_EQ(prompter.LastBox().title, "Delete Brokerage Account Number");
    EXPECT_EQ(KnownBrokerAcctNoList(), QStringList{"ACCT2"});
    EXPECT_EQ(Stored("Status"), "<none>");
    EXPECT_TRUE(w.optStatus[1]->isChecked()); // the options in memory stay
}

TEST_F(OptionsWindow, SavingWithoutABrokerageAccountNumberAsksForOne) {
    // The journal account is made to hold no number and to accept one, so the window has nowhere
    // to take a number from and must ask the user.
    SetJournalAccountAccess([](long) { return std::optional<JournalAccountInfo>(); },
                            [](long, const QString&) { return true; });
    // SetUp cleared the engine hooks, so this one has to be connected again; without it the number
    // entered further down would not reach the known list checked at the end.
    TrnEngineHooks().recordKnownBrokerAcctNo = ReplaceKnownBrokerAcctNo; // as the program wires it
    SetBrokerAcctNo(QString());
    testsupport::ScopedPrompter prompter;
    auto& w = Open();
    Click(w.optStatus[1]);
    prompter.Input(std::nullopt); // Edit: cancelled
    prompter.Answer(vb::vbNo);    // not now
    Click(Button(3));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "Need to enter Brokerage Account Number in order to save options.\r\n\r\n"
                                         "Enter Brokerage Account Number?");
    // Declining the number saves nothing, so the edit must still count as pending and can be
    // applied again.
    EXPECT_TRUE(w.Changed());
    EXPECT_TRUE(QFile(OptionsFilePath()).size() == 0 || Stored("Status") == "<none>");
    // The second time a number is given: the options go into its section.
    prompter.Input(QStringLiteral("87654321"));
    Click(Button(3));
    EXPECT_FALSE(w.Changed());
    // Read directly, because Stored looks in the section ACCT1 and the options now belong to the
    // section of the number just entered.
    EXPECT_EQ(ini::ReadProfileValue("87654321", "Status", OptionsFilePath()).value_or(""), "O");
    // The label masks all but the last four characters: 87654321 is shown as XXXX4321.
    EXPECT_EQ(w.lblBrokerageActNum->text(), "Brokerage Account Number: XXXX4321");
    EXPECT_EQ(KnownBrokerAcctNoList(), QStringList{"87654321"});
}

TEST_F(OptionsWindow, ListShowsTheKnownNumbersSorted) {
    // Added out of order on purpose, so that the sorted list below cannot come from the order of
    // entry.
    AddKnownBrokerAcctNo(QStringLiteral("ZZ-9"));
    AddKnownBrokerAcctNo(QStringLiteral("ACCT1"));
    AddKnownBrokerAcctNo(QStringLiteral("M-200"));
    testsupport::ScopedPrompter prompter;
    auto& w = Open();
    QString caption;
    QStringList lines;
    // The click on button 9 opens a modal list and does not return until it is closed. The timer
    // is set before the click and fires inside the list's own event loop, where it reads the
    // caption and lines and then closes the list with Escape.
    QTimer::singleShot(0, [&] {
        QWidget* list = QApplication::activeModalWidget();
        ASSERT_NE(list, nullptr);
        caption = list->windowTitle();
        auto* box = list->findChild<QListWidget*>(QStringLiteral("lstListBox"));
        ASSERT_NE(box, nullptr);
        for (int i = 0; i < box->count(); ++i) lines << box->item(i)->text().trimmed();
        QTest::keyClick(list, Qt::Key_Escape);
    });
    Click(Button(9));
    EXPECT_EQ(caption, "Brokerage Account Numbers (3)");
    EXPECT_EQ(lines, (QStringList{"ACCT1", "M-200", "ZZ-9"}));
    EXPECT_FALSE(w.Changed());
}

TEST_F(OptionsWindow, PayeeBoxKeysAndOptionGroupKeys) {
    WriteOptions("dv=Old Payee\r\n");
    testsupport::ScopedPrompter prompter;
    auto& w = Open();
    SelectKey("dv");
    w.cboPay->setFocus();
    QLineEdit* edit = w.cboPay->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, "Someone");
    // With an edit in progress Escape belongs to the payee box: it undoes the typing and must not
    // close the window, unlike Escape elsewhere in this window.
    QTest::keyClick(edit, Qt::Key_Escape); // the text at focus comes back
    EXPECT_EQ(w.cboPay->currentText(), "Old Payee");
    EXPECT_TRUE(w.isVisible());
    // If the box passed this key on, the selection could move to another node in the middle of an
    // entry; the next line checks that it stays on dv.
    QTest::keyClick(edit, Qt::Key_Down, Qt::ControlModifier); // consumed
    EXPECT_EQ(w.SelectedNode(), w.Tree().Find("dv"));
    // Emptied and entered: the list opens (here it picks a payee).
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    TypePayee(""); // the list opens and is cancelled: the node has no payee now
    EXPECT_TRUE(w.Changed());
    EXPECT_EQ(w.Tree().Node(w.Tree().Find("dv")).payee, "");
    Click(Button(3));
    EXPECT_EQ(Stored("dv"), "Old Payee"); // an empty entry writes nothing
    // A long name without "/" takes no more letters, but the "/" of a for text.
    const QString longName(255, QLatin1Char('n'));
    w.cboPay->setEditText(longName);
    edit->setCursorPosition(255);
    QTest::keyClicks(edit, "x/");
    EXPECT_EQ(w.cboPay->currentText(), longName + "/");
    // Home and End in an option group.
    w.tabMVTrnOpt->setCurrentIndex(1);
    // The group runs from index 1 to 5. End goes to the last button and Home to the first,
    // wherever in the group the focus was.
    w.optSelect[3]->setFocus();
    QTest::keyClick(w.optSelect[3], Qt::Key_End);
    EXPECT_EQ(QApplication::focusWidget(), w.optSelect[5]);
    QTest::keyClick(w.optSelect[5], Qt::Key_Home);
    EXPECT_EQ(QApplication::focusWidget(), w.optSelect[1]);
}

// F3 is OK wherever the focus is: in the payee and qualifier boxes, the tree and a check box.
TEST_F(OptionsWindow, F3SavesAndClosesFromEveryKindOfControl) {
    WriteOptions("dv=Old Payee\r\n");
    // The controls are named by functions and not by pointers, because each round opens a new
    // window and the control has to be looked up in that one.
    const struct {
        const char* what;
        int page;
        QWidget* (*control)(frmMVTrnOptions&);
    } cases[] = {
        {"payee box", 3, [](frmMVTrnOptions& w) -> QWidget* { return w.cboPay->lineEdit(); }},
        {"qualifier box", 1, [](frmMVTrnOptions& w) -> QWidget* { return w.cboAcctQual->lineEdit(); }},
        {"tree", 3, [](frmMVTrnOptions& w) -> QWidget* { return w.tvwMVTrnOpt; }},
        {"check box", 0, [](frmMVTrnOptions& w) -> QWidget* { return w.chkMVTrnOpt[1]; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedPrompter prompter;
        auto& w = Open();
        // Each round turns the status over, so that each save is seen.
        QRadioButton* other = w.optStatus[0]->isChecked() ? w.optStatus[1] : w.optStatus[0];
        // The file is written once before the loop, so the status saved by one round is the start
        // of the next: no status means C, so the first round stores O, the second C, and so on.
        Click(other);
        const QString status = other == w.optStatus[1] ? "O" : "C";
        ASSERT_TRUE(w.Changed());
        // Selecting the node also turns to the tree's page, so the page of the control under test
        // is set after it; a control on a hidden page would not take the focus.
        SelectKey("dv");
        w.tabMVTrnOpt->setCurrentIndex(c.page);
        QWidget* control = c.control(w);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_F3);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(Stored("Status"), status);
        EXPECT_TRUE(prompter.Boxes().empty());
    }
}

// A payee typed into the box and not ended is the node's before F3's OK runs (the key takes no
// focus from the box); one the payee list does not hold stops the OK: the box shows what it had
// and the window stays. Ended with Enter first, the same.
TEST_F(OptionsWindow, APayeeStillBeingTypedIsTheNodesBeforeF3sOK) {
    struct Case {
        const char* name;
        const char* typed;
        bool enter;
        const char* stored;
        bool open;
    };
    const Case cases[] = {
        {"F3", "New Payee", false, "New Payee", false},
        {"a name not found, F3", "Nobody Known", false, "Old Payee", true},
        {"Enter, then F3", "New Payee", true, "New Payee", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteOptions("dv=Old Payee\r\n");
        testsupport::ScopedPrompter prompter;
        auto& w = Open();
        SelectKey("dv");
        w.cboPay->setFocus();
        QLineEdit* edit = w.cboPay->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        if (c.enter) QTest::keyClick(edit, Qt::Key_Return);
        // The key goes to whatever has the focus now, as a user's would: Enter may already have
        // moved it away from the payee box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        EXPECT_EQ(Stored("dv"), c.stored);
        EXPECT_EQ(w.isVisible(), c.open);
        // In the refused case the rejected name must be gone from the box and the node's own payee
        // back in it, so that a later OK cannot store the wrong text.
        if (c.open) EXPECT_EQ(w.cboPay->currentText(), "Old Payee");
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    }
}

// A payee typed into a node's box and not ended, then the title-bar close: the payee is the
// node's first, so the close asks "Save changes before exiting?"; Yes stores it, No leaves the
// file as it was; a name the payee list does not hold keeps the window open with the node's
// payee shown again.
TEST_F(OptionsWindow, TheTitleBarCloseTakesAPayeeStillBeingTyped) {
    struct Case {
        const char* name;
        const char* typed;
        std::vector<int> answers;
        const char* stored;
        bool open;
    };
    const Case cases[] = {
        {"Yes", "New Payee", {vb::vbYes}, "New Payee", false},
        {"No", "New Payee", {vb::vbNo}, "Old Payee", false},
        {"a name not found", "Nobody Known", {}, "Old Payee", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteOptions("dv=Old Payee\r\n");
        testsupport::ScopedPrompter prompter;
        for (int answer : c.answers) prompter.Answer(answer);
        auto& w = Open();
        SelectKey("dv");
        // The text is typed without an Enter, and the check below makes sure the focus is still in
        // the box. Had the focus left it, the entry would already be ended and the close would
        // have nothing to take over.
        hands::TypeIntoField(w.cboPay, c.typed);
        ASSERT_TRUE(w.cboPay->hasFocus());
        // Closes through the native window handle, the way a title bar does, which moves no focus
        // out of the payee box beforehand.
        w.windowHandle()->close();
        EXPECT_EQ(Stored("dv"), c.stored);
        EXPECT_EQ(w.isVisible(), c.open);
        // As many boxes as scripted answers: one for Yes and No, and none for the unknown name,
        // where the close stops before the question is reached.
        ASSERT_EQ(prompter.Boxes().size(), c.answers.size());
        if (!c.answers.empty()) EXPECT_EQ(prompter.LastBox().prompt, "Save changes before exiting?");
        if (c.open) EXPECT_EQ(w.cboPay->currentText(), "Old Payee");
    }
}

// ---------------------------------------------------------------- the assignment tree

TEST(AssignTreeNodes, OFXAndOtherBrokersListTheirOwnNodes) {
    ResetTrnEngineHooks();
    LoadTrnCodes();
    struct Case {
        bool ofx;
        int count;
        QStringList dvTypes;
        bool kinds;
    } cases[] = {{true, 48, {"dv-mf", "dv-stock", "dv-other"}, false},
                 {false, 168, {"dv-ca", "dv-cs", "dv-cp", "dv-mn", "dv-mf", "dv-oa", "dv-ps", "dv-wt"}, true}};
    for (const Case& c : cases) {
        SetBrokerId(c.ofx ? QStringLiteral("OFX") : QStringLiteral("TA"));
        TrnEngineHooks().isOFXBroker = [](const QString& id) { return id == QLatin1String("OFX"); };
        AssignTree tree;
        // No saved entries and no stored payees are passed in, so the count covers the fixed nodes
        // alone.
        tree.Build(c.ofx, {}, [](const QString&) { return QString(); });
        EXPECT_EQ(tree.Count(), c.count);
        const int dv = tree.Find("dv");
        QStringList types;
        for (int child : tree.Node(dv).children) types << tree.Node(child).key;
        EXPECT_EQ(types, c.dvTypes);
        EXPECT_EQ(tree.Find("dv-mf-cash") > 0, c.kinds);
        EXPECT_EQ(tree.Find("dv-mn-dvlong") > 0, c.kinds);
        // Nodes are numbered from 1 to Count(). The root, node 1, is open for both kinds of broker
        // and checked separately; of the others just dv-mn and dv-mf start open, and only for a
        // broker that is not OFX.
        for (int i = 2; i <= tree.Count(); ++i) {
            const bool shouldExpand = !c.ofx && (tree.Node(i).key == "dv-mn" || tree.Node(i).key == "dv-mf");
            EXPECT_EQ(tree.Node(i).expanded, shouldExpand) << tree.Node(i).key.toStdString();
        }
        EXPECT_TRUE(tree.Node(1).expanded);
        EXPECT_TRUE(tree.Node(tree.Find("ac")).children.empty());
        EXPECT_EQ(tree.Node(2).text, "Accrued Interest");
        EXPECT_EQ(tree.Node(tree.Find("wd")).tag, 11);
    }
}

TEST(AssignTreeNodes, SavedDistributionKindIsOneNodeWithItsDescription) {
    ResetTrnEngineHooks();
    SetBrokerId(QStringLiteral("TA"));
    // The entries cover the different outcomes: a kind that already has a fixed node, a remembered
    // symbol that needs a new one, the type itself, a key with nothing after its last dash, and a
    // key in capitals. The last two get no node.
    const QStringList entries = {"dv-mf-cash=Cash Payee", "dv-mf-vfinx=Fund Payee", "dv-mf=Type Payee",
                                 "dv-mf-=Too Short", "DV-MF-UPPER=Not Listed"};
    AssignTree tree;
    // Plays the part of the options file: finds the entry whose key matches, letter case aside,
    // and returns what follows the "=". A key without an entry gives an empty payee.
    tree.Build(false, entries, [&](const QString& key) {
        for (const QString& e : entries)
            if (e.left(e.indexOf('=')).compare(key, Qt::CaseInsensitive) == 0) return e.mid(e.indexOf('=') + 1);
        return QString();
    });
    int cashNodes = 0;
    for (int i = 1; i <= tree.Count(); ++i)
        if (tree.Node(i).key == "dv-mf-cash") ++cashNodes;
    // The saved key must fill the fixed node and not add a second one with the same key, or a save
    // could write two payees for it.
    EXPECT_EQ(cashNodes, 1);
    const AssignNode& cash = tree.Node(tree.Find("dv-mf-cash"));
    EXPECT_EQ(cash.text, "Dividends paid in cash");
    EXPECT_EQ(cash.payee, "Cash Payee");
    const int mf = tree.Find("dv-mf");
    EXPECT_EQ(tree.Node(mf).payee, "Type Payee");
    EXPECT_TRUE(tree.Node(mf).sortedChildren);
    const int fund = tree.Find("dv-mf-vfinx");
    ASSERT_GT(fund, 0);
    // A remembered symbol has no description, so its node shows the last part of the key.
    EXPECT_EQ(tree.Node(fund).text, "vfinx");
    EXPECT_EQ(tree.Node(fund).payee, "Fund Payee");
    EXPECT_EQ(tree.Find("dv-mf-"), 0);
    EXPECT_EQ(tree.Find("DV-MF-UPPER"), 0);
    // The caption joins the texts from below the root down to the node with dashes; the root's own
    // text is left out.
    EXPECT_EQ(tree.PathCaption(tree.Find("dv-mf-cash")), "Dividend Income-Mutual Fund - Taxable-Dividends paid in cash");
    // Children sorted by text: the six kinds and the remembered payee.
    const std::vector<int> shown = tree.DisplayChildren(mf);
    EXPECT_EQ(tree.Node(shown.front()).text, "Dividend reinvestment");
    EXPECT_EQ(tree.Node(shown.back()).text, "vfinx");
}

TEST_F(OptionsWindow, AssignClearAndListThenSaveWritesExactlyTheNonEmptyNodes) {
    WriteOptions("sl-cs=Old Sell\r\nby-cs-ibm=Broker Inc\r\n");
    testsupport::ScopedPrompter prompter;
    auto& w = Open();
    SelectKey("in");
    EXPECT_EQ(w.lblPay->text(), "Interest Income");
    TypePayee("Bank Payee");
    SelectKey("by");
    Click(Button(11)); // Clear
    // A cleared node holds a single blank and not an empty text. That makes it count as filled, so
    // the save writes its key, whereas a node with an empty payee is skipped.
    EXPECT_EQ(w.cboPay->currentText(), " ");
    SelectKey("dv-cs");
    Click(Button(12)); // List
    EXPECT_EQ(w.cboPay->currentText(), "Picked Payee/Rent");
    ASSERT_EQ(listStarts.size(), 1u);
    // The node has no payee number yet, so the list opens at 0; picking stores 42 in the node, and
    // the second call starts from there.
    EXPECT_EQ(listStarts[0], 0);
    Click(Button(12)); // again: opens at the payee picked
    EXPECT_EQ(listStarts[1], 42);
    SelectKey("in-ca");
    TypePayee("Nobody Known"); // not found: the node keeps its payee
    EXPECT_EQ(w.cboPay->currentText(), "");
    EXPECT_TRUE(w.Changed());
    Click(Button(3));
    QStringList keys = PayeeKeys();
    keys.sort();
    // The two keys from the file stay, in and dv-cs are new, by is there because it was cleared,
    // and in-ca is missing because its name was refused.
    EXPECT_EQ(keys, (QStringList{"by", "by-cs-ibm", "dv-cs", "in", "sl-cs"}));
    EXPECT_EQ(Stored("in"), "Bank Payee");
    EXPECT_EQ(Stored("dv-cs"), "Picked Payee/Rent");
    EXPECT_EQ(Stored("by"), "");
    EXPECT_EQ(Stored("sl-cs"), "Old Sell");
    EXPECT_EQ(Stored("by-cs-ibm"), "Broker Inc");
    w.close();
    EXPECT_TRUE(prompter.Boxes().empty());
    // The tree shows the saved state again.
    auto& again = Open();
    SelectKey("dv-cs");
    EXPECT_EQ(again.cboPay->currentText(), "Picked Payee/Rent");
    SelectKey("by-cs");
    // The entry by-cs-ibm from the file has become a child of by-cs, named after its last part.
    EXPECT_EQ(again.NodeItem(again.SelectedNode())->child(0)->text(0), "ibm");
}

TEST_F(OptionsWindow, AValueTooLongForOneReadIsNotWrittenBackCut) {
    // A single read returns at most 255 characters, so of these 300 the window never sees the last
    // 45. Saving another option must not write the shortened text back over the full one.
    const QByteArray longPayee = QByteArray(300, 'p');
    WriteOptions("dv=" + longPayee + "\r\n");
    testsupport::ScopedPrompter prompter;
    auto& w = Open();
    SelectKey("dv");
    EXPECT_EQ(w.cboPay->currentText().size(), 255);
    // An unrelated edit, needed to enable Apply while the payee stays untouched.
    Click(w.optStatus[1]);
    Click(Button(3));
    EXPECT_EQ(Stored("dv"), QString::fromLatin1(longPayee));
    // Changed by the user, it is written.
    SelectKey("dv");
    TypePayee("Short One");
    Click(Button(3));
    EXPECT_EQ(Stored("dv"), "Short One");
}

TEST_F(OptionsWindow, MoreThan177NodesAreListedAndTheLastOneTakesAPayee) {
    QByteArray lines;
    // The 168 fixed nodes of this broker's tree and these 40 remembered symbols take the count
    // past 177. The last line is wd-oa-sym139 with "Payee 39".
    for (int i = 0; i < 40; ++i) lines += "wd-oa-sym" + QByteArray::number(100 + i) + "=Payee " + QByteArray::number(i) + "\r\n";
    WriteOptions(lines);
    testsupport::ScopedPrompter prompter;
    auto& w = Open();
    ASSERT_GT(w.Tree().Count(), 177);
    const int last = w.Tree().Find("wd-oa-sym139");
    ASSERT_GT(last, 177);
    w.tabMVTrnOpt->setCurrentIndex(3);
    w.SelectNode(last);
    EXPECT_EQ(w.cboPay->currentText(), "Payee 39");
    Click(Button(12));
    EXPECT_EQ(w.Tree().Node(last).payeeNo, 42);
    Click(Button(3));
    EXPECT_EQ(Stored("wd-oa-sym139"), "Picked Payee/Rent");
    // The other remembered payees must come through the save unchanged; the first of them stands
    // for the rest.
    EXPECT_EQ(Stored("wd-oa-sym100"), "Payee 0");
}

TEST_F(OptionsWindow, RootHidesTheFrameAndThePopupFollowsTheNode) {
    testsupport::ScopedPrompter prompter;
    auto& w = Open();
    w.tabMVTrnOpt->setCurrentIndex(3);
    w.SelectNode(1);
    EXPECT_FALSE(w.fraPay->isVisible());
    w.ShowTreePopupMenu(false);
    EXPECT_FALSE(w.mnuPUtvwItem[0]->isEnabled());
    EXPECT_FALSE(w.mnuPUtvwItem[1]->isEnabled()); // Collapse is off for the root
    EXPECT_TRUE(w.mnuPUtvwItem[2]->isEnabled());
    // Collapsing everything from the root must leave the root itself open, or the whole tree would
    // vanish from view.
    w.CollapseAllBelow();
    EXPECT_TRUE(w.NodeItem(1)->isExpanded());
    // This node has no children, so there is nothing to expand or collapse and all the menu's
    // actions are disabled.
    SelectKey("ac");
    w.ShowTreePopupMenu(false);
    for (QAction* a : w.mnuPUtvwItem) EXPECT_FALSE(a->isEnabled());
    SelectKey("in");
    QTest::keyClick(w.tvwMVTrnOpt, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(w.NodeItem(w.SelectedNode())->isExpanded());
    QTest::keyClick(w.tvwMVTrnOpt, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_FALSE(w.NodeItem(w.SelectedNode())->isExpanded());
    w.SelectNode(1);
    w.ExpandAllBelow();
    EXPECT_TRUE(w.NodeItem(w.Tree().Find("sl"))->isExpanded());
    EXPECT_EQ(w.mnuPUtvwItem[2]->text(), "E&xpand All\tCtrl+ +");
}

// ---------------------------------------------------------------- end to end

TEST_F(OptionsWindow, OptionsSavedInTheWindowSteerTheNextLoadOfAStatement) {
    // The window: Outstanding, and a payee for dividends of common stock.
    {
        testsupport::ScopedPrompter prompter;
        auto& w = Open();
        Click(w.optStatus[1]);
        SelectKey("dv-cs");
        TypePayee("Dividend Payee");
        Click(Button(1)); // OK saves and closes
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(prompter.Boxes().empty());
    }
    // Drops the options held in memory, so that what the statement load finds can come only from
    // the file the window saved. The account hook is then set again, as in SetUp.
    ResetTrnOptions();
    TrnOptionsHooks().accountUsable = [](long) { return true; };
    // The next load of a statement, as File > Open runs it.
    const QString path = dir.filePath("stmt.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two rows of common stock: a dividend, for which a payee was just assigned, and a
        // purchase, for which none was. The columns are at fixed positions, so the blanks matter.
        f.write("ACCT1    dv 010305 cs IBM             25.00CASH              10BRK          0.00\r\n"
                "ACCT1    by 010305 cs IBM          -1000.00CASH              10BRK          9.95\r\n");
    }
    auto& r = TrnReaderHooks();
    r.showFileWindow = [&] {
        int failed = 0;
        SetTrnFileName(path, failed);
        SetBrokerId(QStringLiteral("TA"));
    };
    r.loadTrnOptions = LoadTrnOptions;
    r.unloadMainWindow = [] {};
    SetJournalAccountAccess([](long) { return std::optional<JournalAccountInfo>(); },
                            [](long, const QString&) { return true; });
    InstallTrnOptionHooks();
    QString current;
    auto& h = TrnEngineHooks();
    // Accepts any payee name and hands the same text back as the display name, so the payee column
    // shows exactly what the options supplied.
    h.findPayeeByName = [&](const QString& p) {
        current = p;
        return 1;
    };
    h.currentPayeeDisplayName = [&] { return current; };
    h.currentPayeeNo = [] { return 8L; };
    h.deriveReviewColumns = [](int, const QString&, int& codeNo, double& amount) {
        codeNo = 1;
        amount = 0;
    };
    h.proposeSecActName = [](int) {};
    auto& g = ReviewGrid();
    // The review grid is shared by the whole program, so it is emptied and given its columns
    // before the load.
    g.Reset();
    g.SetMaxCols(16);
    SetupBrokerColumns();
    testsupport::ScopedPrompter prompter;
    prompter.Input(QStringLiteral("ACCT1")); // the journal holds no number yet
    OpenTrnFile();
    ASSERT_EQ(g.DataRowCnt(), 2);
    AuditTransactions();
    // The dividend row finds its payee through the key dv-cs; the purchase has no assigned key and
    // stays empty. The status O comes from the saved option and applies to both rows.
    EXPECT_EQ(GetTrnCell(ColPayee, 1), "Dividend Payee");
    EXPECT_EQ(GetTrnCell(ColPayee, 2), "");
    EXPECT_EQ(GetTrnCell(ColStatus, 1), "O");
    EXPECT_EQ(GetTrnCell(ColStatus, 2), "O");
}

} // namespace

namespace {
// Another copy of the program on the same folder, doing what its payee windows do to the
// options file: a payee renamed or merged into another ("rename <old>|<new>") or deleted
// ("forget <payee>").
class OptionsOtherCopy : public testsupport::StepCopy {
public:
    // `login`: the system account the other copy runs under (this test's own when empty).
    explicit OptionsOtherCopy(const QString& login = QString())
        : StepCopy("DISABLED_OptionsOtherCopy.Steps",
                   login.isEmpty() ? std::map<QString, QString>{}
                                   : std::map<QString, QString>{{"MARAVEL_TEST_ACCOUNT", login}},
                   "options-copy: ") {}
};
} // namespace

// The window shows payees another copy then renames, merges or deletes; OK writes only the
// nodes this window changed, so the other copy's change stays and the next load finds the
// payee. Apply first, then OK without another change, is the way a user meets it.
TEST_F(OptionsWindow, OKWritesOnlyTheNodesThisWindowChangedSinceItsLastSave) {
    // In these cases dv and wd come from the file and are never touched here, while in is typed
    // and applied by this window before the other copy acts. If OK wrote all nodes, or still
    // counted in as changed after Apply, the old names would come back.
    struct Case {
        const char* name;
        const char* otherStep;
        std::map<QString, QString> stored; // after OK; "<none>": no key
    };
    const Case cases[] = {
        {"merged into another payee", "rename Savings Transfer|Cash Interest",
         {{"in", "Cash Interest"}, {"dv", "Cash Interest"}, {"wd", "Rent"}, {"Status", "O"}}},
        {"deleted", "forget Savings Transfer", {{"in", "<none>"}, {"dv", "<none>"}, {"wd", "Rent"}, {"Status", "O"}}},
        {"another payee renamed", "rename Rent|Rent Office",
         {{"in", "Savings Transfer"}, {"dv", "Savings Transfer"}, {"wd", "Rent Office"}, {"Status", "O"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteOptions("dv=Savings Transfer\r\nwd=Rent\r\n");
        testsupport::ScopedPrompter prompter;
        auto& w = Open();
        SelectKey("in");
        TypePayee("Savings Transfer");
        Click(Button(3)); // Apply
        EXPECT_EQ(Stored("in"), "Savings Transfer");
        {
            // The block ends the other copy before the window is used again, so its change is in
            // the file before OK saves.
            OptionsOtherCopy other;
            const QString answer = other.Do(c.otherStep);
            ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString();
        }
        w.tabMVTrnOpt->setCurrentIndex(0);
        Click(w.optStatus[1]); // a change of an option key, so OK saves
        Click(Button(1));      // OK
        for (const auto& [key, value] : c.stored) EXPECT_EQ(Stored(key), value) << key.toStdString();
        EXPECT_TRUE(prompter.Boxes().empty());
        // Destroys the window before the next round rewrites the file, so that no window is open
        // on the old contents.
        window.reset();
    }
}

// Another copy's user changes the same option while this window is open, and saves first: this
// window's Apply keeps the other copy's value, says so, naming who saved it (this user's other
// window, or user bob), and from then on the window shows it and the program works with it
// (matching re-runs for the days now in force, not this window's).
TEST_F(OptionsWindow, AnOptionAnotherCopySavedMeanwhileIsTheOneInForce) {
    struct Case {
        const char* name;
        const char* otherStep;
        const char* key;
        const char* picked; // what this window's user picks
        const char* shown;  // what the window shows after Apply
        int matched;        // matching runs
        const char* login;  // the other copy's account ("": this test's)
        const char* said;   // the box's first words
    };
    const Case cases[] = {
        {"match days", "days 10", "NumberofMatchDays", "3 days", "10 days", 1, "",
         "Your other window saved these settings"},
        {"memo lines", "memos 5", "NumberofMemos", "3 lines", "5 lines", 0, "",
         "Your other window saved these settings"},
        {"match days by bob", "days 10", "NumberofMatchDays", "3 days", "10 days", 1, "bob",
         "User bob saved these settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteOptions("NumberofMatchDays=7\r\nNumberofMemos=2\r\nMemosfromComments=1\r\n");
        // SetUp does not run between the cases, so the count of an earlier one has to be cleared
        // here.
        matched = 0;
        testsupport::ScopedPrompter prompter;
        auto& w = Open();
        QComboBox* box = QString(c.key) == "NumberofMemos" ? w.cboMemos : w.cboMatchDays[0];
        // Picks the entry as a user would, before the other copy saves; this window therefore
        // still believes the stored value is the one it read at the start.
        ASSERT_TRUE(hands::PickInCombo(box, c.picked));
        {
            // An empty login runs the other copy under this test's account and the box speaks of
            // the user's other window; with "bob" the box must name that user.
            OptionsOtherCopy other(c.login);
            const QString answer = other.Do(c.otherStep);
            ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString();
        }
        prompter.Answer(vb::vbOK);
        Click(Button(3)); // Apply
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_TRUE(prompter.LastBox().prompt.startsWith(c.said)) << prompter.LastBox().prompt.toStdString();
        // The expected value is the second word of the step: "days 10" gives "10". File, box and
        // memory must all hold it, and not the 3 picked here.
        EXPECT_EQ(Stored(c.key).trimmed(), QString(c.otherStep).section(' ', 1));
        EXPECT_EQ(box->currentText(), c.shown);
        EXPECT_EQ(QString(c.key) == "NumberofMemos" ? GetNumberofMemos() : GetNumberofMatchDays(),
                  QString(c.otherStep).section(' ', 1).toInt());
        // The match days in force went from 7 to 10, so matching runs once although this window's
        // own 3 was not stored. A changed memo count does not call for matching.
        EXPECT_EQ(matched, c.matched);
        EXPECT_FALSE(Button(3)->isEnabled()) << "nothing of this window's is left to save";
        window.reset();
    }
}

// Not a check of its own but the body of the other copy. Google Test skips names beginning with
// DISABLED_ in a normal run, and OptionsOtherCopy asks for this one by name, so the two names and
// the "options-copy: " prefix have to stay the same in both places.
TEST(DISABLED_OptionsOtherCopy, Steps) {
    // There is no fixture here to name the options file, so it is set by hand and must match the
    // name used in SetUp.
    OptionsFileName = QStringLiteral("Demo.mvo");
    testsupport::AnswerSteps("options-copy: ", [](const QString& step) {
        // The first word selects the action and the rest is kept whole, since payee names contain
        // blanks. "rename Savings Transfer|Cash Interest" gives "rename" and "Savings
        // Transfer|Cash Interest", which is then split at the bar.
        const QString word = step.section(' ', 0, 0), rest = step.section(' ', 1);
        if (word == "rename") {
            const int changed = RenameRememberedPayees(rest.section('|', 0, 0), rest.section('|', 1));
            return QStringLiteral("ok renamed %1").arg(changed);
        }
        if (word == "forget") return QStringLiteral("ok forgot %1").arg(ForgetRememberedPayees(rest));
        // The other copy's Transaction Options: one option changed, then OK.
        if (word == "days" || word == "memos") {
            SetBrokerAcctNo(kSection);
            // Loading first gives this copy the stored values to compare with, so the save below
            // writes the one option changed and leaves the rest of the section alone.
            LoadTrnOptions(kSection);
            if (word == "days")
                LetNumberofMatchDays(short(rest.toInt()));
            else
                LetNumberofMemos(short(rest.toInt()));
            // The calling test checks that the answer begins with "ok", so a save that did not
            // store everything stops it there and not at a later, less clear comparison.
            return QString(SaveTrnOptions({}) ? "ok " : "failed ") + step;
        }
        return QStringLiteral("failed unknown step ") + step;
    });
}
