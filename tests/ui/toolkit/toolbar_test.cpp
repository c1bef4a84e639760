/*
 * Exercises the toolbar functions on real widgets, first directly and then through the Customize
 * Toolbar dialog. A button table is split into keys and tips, the keys fill two image lists, and a
 * colon-separated list of keys then decides which buttons are built and in what order. The dialog
 * tests go through Customize, which opens the dialog on a Bar, runs a lambda against it while it
 * is showing, and hands back what the dialog answered. Inside those lambdas the toolbar is checked
 * too, because edits in the dialog reach it before the dialog closes.
 */
#include "shell/ini_settings.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "ui/toolkit/FrmCustomizeToolbar.h"
#include "ui/toolkit/toolbar_model.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mv;

namespace {

// Each entry is a key, "?", the tip, and a closing ":". The order matters: it numbers the images
// from 1 (Post is 1, Help is 3) and sets where a removed button returns in the dialog's available
// list.
const QString kTable = "Post?Post (Ctrl + T):Split?Split Transaction:Help?Help:Close?Close (Ctrl + W):Open?Open:"
                       "Print?Print:Find?Find:Find Next?Find Next:Options?Options:&Prev?Prev Month:"
                       "Summary?Transaction Summary :";
// The final ":" is part of the value: tests compare the dialog's answer with this exact text, so
// dropping it here changes what they expect.
const QString kDefault = "Post:Open:Split:Options:Help:Close:";

// A window's toolbar set up the way the windows do it.
struct Bar {
    // The order of calls counts: the split fills `keys`, both image lists are filled from those
    // keys, and the toolbar needs keys and images before a list can be turned into buttons.
    Bar() : small(24), large(32) {
        SplitTBKeyTips(kTable, keys, tips);
        FillImageList(small, keys);
        FillImageList(large, keys);
        LoadTBImageKeys(&toolbar, &small, &large, keys, tips);
        BuildToolbar(&toolbar, &large, kDefault, true, true);
    }
    TBToolbar toolbar;
    ImageList small, large;
    QStringList keys, tips;
};

class Toolbar : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings are looked up under these folders, so pointing both at this test's own
        // temporary directory keeps an ini file written by one test from being read by another.
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    }
    QTemporaryDir dir;
    // Takes the message boxes the code under test raises, so a test can queue answers beforehand
    // and read the prompts afterwards.
    testsupport::ScopedPrompter prompter;
};

} // namespace

// An entry counts only once its ":" is reached, so the unfinished "Help" in the second case is
// dropped. Without a "?" the key doubles as the tip, and with two of them ("a?b?c") the tip also
// falls back to the key. Trailing spaces in a tip survive.
TEST_F(Toolbar, ButtonTablesSplitIntoKeysAndTips) {
    const struct {
        QString table;
        QStringList keys, tips;
    } cases[] = {
        {"Post?Post (Ctrl + T):Help:", {"Post", "Help"}, {"Post (Ctrl + T)", "Help"}},
        {"Post?Post (Ctrl + T):Help", {"Post"}, {"Post (Ctrl + T)"}},
        {"a?b?c:", {"a"}, {"a"}},
        {"Summary?Transaction Summary :", {"Summary"}, {"Transaction Summary "}},
    };
    for (const auto& c : cases) {
        // Starts with a leftover key to prove that the split replaces the caller's list instead of
        // appending to it.
        QStringList keys{"stale"}, tips;
        SplitTBKeyTips(c.table, keys, tips);
        EXPECT_EQ(keys, c.keys) << c.table.toStdString();
        EXPECT_EQ(tips, c.tips) << c.table.toStdString();
    }
}

TEST_F(Toolbar, ButtonListsSplitAndJoinBackUnchanged) {
    EXPECT_TRUE(SplitTBList("").isEmpty());
    // The empty last item stands for the final ":". It is what lets JoinTBList rebuild
    // "Post:Open:" exactly, so code that walks a split list has to expect empty items.
    EXPECT_EQ(SplitTBList("Post:Open:"), QStringList({"Post", "Open", ""}));
    for (const QString& list : {QString("Post:Open:"), QString("Post::Open"), QString("Separator3:Help")})
        EXPECT_EQ(JoinTBList(SplitTBList(list)), list);
    EXPECT_TRUE(IsTBSeparator("Separator12"));
    EXPECT_FALSE(IsTBSeparator("separator"));
}

// The caption and description come from the key and the tool tip from the table's tip. Layout()
// gives the keys in order, with "|" for a separator whatever its number.
TEST_F(Toolbar, BuildToolbarMakesTheListsButtons) {
    Bar bar;
    EXPECT_EQ(bar.toolbar.Layout(), QStringList({"Post", "Open", "Split", "Options", "Help", "Close"}));
    TBButton* post = bar.toolbar.ButtonByKey("Post");
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->caption, "Post");
    EXPECT_EQ(post->description, "Post");
    EXPECT_EQ(post->toolTipText, "Post (Ctrl + T)");
    EXPECT_EQ(post->image, 1);
    EXPECT_EQ(post->action->toolTip(), "Post (Ctrl + T)");
    EXPECT_FALSE(post->action->icon().isNull());
    const struct {
        QString list;
        QStringList layout;
    } cases[] = {
        {"", {}},
        {"Post::Open:", {"Post", "Open"}},
        {"Separator:Separator7:Post:", {"|", "|", "Post"}},
        {"separator:", {}}, // a key, and this table has no such key
        // A saved list naming an unknown key or a key twice: the rest is still built.
        {"Post:Bogus:Open:Post:&Prev:", {"Post", "Open", "&Prev"}},
    };
    for (const auto& c : cases) {
        // The same toolbar is rebuilt for each case, so a button left over from the previous list
        // would show up in Layout() as well.
        BuildToolbar(&bar.toolbar, &bar.large, c.list, false, true);
        EXPECT_EQ(bar.toolbar.Layout(), c.layout) << c.list.toStdString();
    }
    EXPECT_EQ(bar.toolbar.ButtonByKey("Post")->caption, "");
}

// The table has 32 keys, K0 to K31, but the images stop at K29. Item numbers start at 1, so
// Item(30) is K29, and IndexOfKey answers 0 for K30, which has no image.
TEST_F(Toolbar, ShortImageListsAreReportedOncePerList) {
    QStringList keys, tips;
    QString table;
    for (int i = 0; i < 32; ++i)
        table += QString("K%1:").arg(i);
    SplitTBKeyTips(table, keys, tips);
    ImageList small(24), large(32);
    FillImageList(small, keys.mid(0, 30));
    FillImageList(large, keys.mid(0, 30));
    TBToolbar toolbar;
    // Both answers are queued before the call because the boxes come up during LoadTBImageKeys,
    // one for each short list.
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    LoadTBImageKeys(&toolbar, &small, &large, keys, tips);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Small image list (30) less then toolbar items(32)");
    EXPECT_EQ(prompter.Boxes()[1].prompt, "Large image list (30) less then toolbar items(32)");
    EXPECT_EQ(prompter.Boxes()[0].buttonsCode(), vb::vbOKOnly);
    EXPECT_EQ(large.Item(30)->key, "K29");
    EXPECT_EQ(large.Item(30)->tag, "K29");
    EXPECT_EQ(large.IndexOfKey("K30"), 0);
    EXPECT_EQ(toolbar.ImageListAttached(), &small);
    // K31 is in the table but has no image, so it is left out while K0 and K1 are still built.
    BuildToolbar(&toolbar, &large, "K0:K31:K1:", true, true);
    EXPECT_EQ(toolbar.Layout(), QStringList({"K0", "K1"}));
}

TEST_F(Toolbar, CaptionsIconsAndButtonStates) {
    Bar bar;
    BuildToolbar(&bar.toolbar, &bar.large, "&Prev:Separator:Help:", false, true);
    ShowTBText(&bar.toolbar, true);
    EXPECT_EQ(bar.toolbar.ButtonByKey("&Prev")->caption, "&Prev");
    // Button() counts from 1 and counts separators, so 2 is the separator. It stays without a
    // caption even when captions are turned on.
    EXPECT_EQ(bar.toolbar.Button(2)->caption, "");
    EXPECT_EQ(bar.toolbar.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    ShowTBText(&bar.toolbar, false);
    EXPECT_EQ(bar.toolbar.ButtonByKey("&Prev")->caption, "");
    EXPECT_EQ(bar.toolbar.toolButtonStyle(), Qt::ToolButtonIconOnly);

    // The last argument picks the list: false attaches the large images, true the small ones.
    // Buttons keep their order and image numbers across the switch, which works because both lists
    // were filled from the same keys.
    SetTBImageList(&bar.toolbar, &bar.small, &bar.large, false);
    EXPECT_EQ(bar.toolbar.ImageListAttached(), &bar.large);
    EXPECT_EQ(bar.toolbar.iconSize(), QSize(32, 32));
    EXPECT_EQ(bar.toolbar.Layout(), QStringList({"&Prev", "|", "Help"}));
    EXPECT_EQ(bar.toolbar.ButtonByKey("Help")->image, 3);
    SetTBImageList(&bar.toolbar, &bar.small, &bar.large, true);
    EXPECT_EQ(bar.toolbar.iconSize(), QSize(24, 24));

    EnableTBButton(&bar.toolbar, "Help", false);
    EXPECT_FALSE(bar.toolbar.ButtonByKey("Help")->action->isEnabled());
    EnableTBButton(&bar.toolbar, "Nothing", false); // ignored
    // A button that is not visible is passed over by EnableTBButton, so its `enabled` stays true
    // after the call below.
    bar.toolbar.ButtonByKey("&Prev")->visible = false;
    EnableTBButton(&bar.toolbar, "&Prev", false);
    EXPECT_TRUE(bar.toolbar.ButtonByKey("&Prev")->enabled);

    EXPECT_TRUE(TBButtonExists(&bar.toolbar, "Help"));
    EXPECT_FALSE(TBButtonExists(&bar.toolbar, "help"));
    BuildToolbar(&bar.toolbar, &bar.large, "", true, true);
    EXPECT_FALSE(TBButtonExists(&bar.toolbar, "Help"));
}

TEST_F(Toolbar, AClickedButtonReportsItsKey) {
    Bar bar;
    hands::Show(&bar.toolbar);
    QSignalSpy spy(&bar.toolbar, &TBToolbar::ButtonClick);
    // The button is found by its tip, "Split Transaction", while the signal carries its key,
    // "Split". The spy has to exist before the click or the signal would go uncounted.
    ASSERT_TRUE(hands::ClickToolButton(&bar.toolbar, "Split Transaction"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "Split");
    // A disabled button reports nothing.
    EnableTBButton(&bar.toolbar, "Split", false);
    EXPECT_FALSE(hands::ClickToolButton(&bar.toolbar, "Split Transaction"));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(Toolbar, PreferenceRoundTripsThroughQMWinIni) {
    // The list mixes a numbered separator, an ampersand and a key with a space, all of which must
    // come back from the ini file unchanged for the buttons to be found again.
    const QString list = "Post:Separator1:&Prev:Find Next:";
    WriteChosenSetting(QMWinIniName(), "Maravel", "TBPreference", JoinTBList(SplitTBList(list)));
    const QString read = ReadQMWinIni("Maravel", "TBPreference");
    EXPECT_EQ(read, list);
    Bar bar;
    BuildToolbar(&bar.toolbar, &bar.large, read, true, true);
    EXPECT_EQ(bar.toolbar.Layout(), QStringList({"Post", "|", "&Prev", "Find Next"}));
}

// ---- Customize Toolbar ----

namespace {

// `small` and `text` go into the dialog as its starting state and come back as the user left them;
// `result` is only filled by the dialog.
struct Outcome {
    QString result;
    bool small = false;
    bool text = true;
};

// Runs the dialog on the bar with `current`, driving it with `drive` once it shows.
Outcome Customize(Bar& bar, const QString& current, std::function<void(FrmCustomizeToolbar*)> drive,
                  bool small = false, bool text = true) {
    hands::Show(&bar.toolbar);
    bool shown = false;
    // Registered before RunCustomizeToolbar, which returns only after the dialog has closed. The
    // flag is captured by reference so that it can be checked after that return.
    hands::WhenShown("FrmCustomizeToolbar", [drive, &shown](QWidget* w) {
        auto* d = static_cast<FrmCustomizeToolbar*>(w);
        shown = true;
        QApplication::setActiveWindow(d);
        drive(d);
        // Closes a dialog the driver left open, which would otherwise keep the test waiting. This
        // also covers a failed ASSERT inside a driver, since that leaves only the lambda and not
        // the test.
        if (d->isVisible()) {
            ADD_FAILURE() << "dialog left open";
            d->reject();
        }
    });
    Outcome o;
    o.small = small;
    o.text = text;
    BuildToolbar(&bar.toolbar, &bar.large, current, text, true);
    RunCustomizeToolbar(&bar.toolbar, JoinTBList(bar.keys), current, kDefault, &bar.large, &bar.small, o.small,
                        o.text, o.result);
    // Without this check, a dialog that never appeared would let the test pass over every
    // expectation in its driver.
    EXPECT_TRUE(shown) << "FrmCustomizeToolbar not shown";
    return o;
}

// Reads the stored key, not the visible text: a separator in the right-hand list shows "Separator"
// while its key is, for example, "Separator2".
QStringList Keys(QListWidget* list) {
    QStringList keys;
    for (int i = 0; i < list->count(); ++i)
        keys << list->item(i)->data(Qt::UserRole).toString();
    return keys;
}

QString Highlighted(QListWidget* list) {
    return list->currentItem() ? list->currentItem()->data(Qt::UserRole).toString() : QString();
}

// Clicks the list's entry with this key.
void Select(QListWidget* list, const QString& key) {
    // Stops at the first match, and records a failure if there is none, so a mistyped key does not
    // pass as a click that did nothing.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == key) {
            hands::ClickCell(list, i, 0);
            return;
        }
    ADD_FAILURE() << "no entry " << key.toStdString();
}
// Picks by row, counted from 0, which suits separators because their keys change as they move.
void ClickRow(QListWidget* list, int row) {
    hands::ClickCell(list, row, 0);
}

} // namespace

TEST_F(Toolbar, CustomizeHasItsControls) {
    FrmCustomizeToolbar d;
    EXPECT_EQ(d.windowTitle(), "Customize Toolbar");
    const char* captions[] = {"&Close",    "R&eset",     "&Help",           "Move &Up",           "Move &Down",
                              "&Add ->",   "<- &Remove", "Add A&ll Buttons", "Re&move All Buttons"};
    // The index in the object name is also the index in `cmdTb`, so this order fixes what later
    // tests mean by cmdTb[3] (Move Up), cmdTb[4] (Move Down) and cmdTb[6] (Remove).
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(d.findChild<QPushButton*>(QString("cmdTb_%1").arg(i))->text(), captions[i]);
    EXPECT_EQ(d.cboDisplay->count(), 2);
    EXPECT_EQ(d.cboDisplay->itemText(0), " Icons");
    EXPECT_EQ(d.cboDisplay->itemText(1), " Icons & Text");
    EXPECT_EQ(d.chkSize->text(), "Small &Icons");
    d.SmallIcon(false);
    EXPECT_EQ(d.GetIcon(), "False");
    d.SmallIcon(true);
    EXPECT_EQ(d.GetIcon(), "True");
}

TEST_F(Toolbar, AddPutsTheButtonBeforeTheHighlightedOne) {
    Bar bar;
    const Outcome o = Customize(bar, kDefault, [&](FrmCustomizeToolbar* d) {
        EXPECT_EQ(Keys(d->ListView2), QStringList({"Post", "Open", "Split", "Options", "Help", "Close"}));
        EXPECT_EQ(Keys(d->ListView1).value(0), "Separator");
        // The highlight in ListView2 sets the insertion point: with Open highlighted, Find goes in
        // between Post and Open. Open stays highlighted, so a further Add would again land just
        // before it.
        Select(d->ListView2, "Open");
        Select(d->ListView1, "Find");
        EXPECT_TRUE(hands::ClickButton(d, "Add ->"));
        EXPECT_EQ(Keys(d->ListView2), QStringList({"Post", "Find", "Open", "Split", "Options", "Help", "Close"}));
        EXPECT_EQ(Highlighted(d->ListView2), "Open");
        EXPECT_FALSE(Keys(d->ListView1).contains("Find"));
        EXPECT_EQ(bar.toolbar.Layout(), QStringList({"Post", "Find", "Open", "Split", "Options", "Help", "Close"}));
        QTest::keyClick(d, Qt::Key_C);
    });
    EXPECT_EQ(o.result, "Post:Find:Open:Split:Options:Help:Close:"); // the final ":" is kept
}

TEST_F(Toolbar, SeparatorsAreNamedByPositionAndMoveWithTheirNames) {
    Bar bar;
    const Outcome o = Customize(bar, kDefault, [&](FrmCustomizeToolbar* d) {
        // Row 2 is Split. The separator takes that row and is named after it, "Separator2", while
        // Split moves down to row 3. Move Up brings it to row 1 and renames it "Separator1", which
        // is the name that ends up in the answer.
        ClickRow(d->ListView2, 2); // position 3
        Select(d->ListView1, "Separator");
        EXPECT_TRUE(hands::ClickButton(d, "Add ->"));
        EXPECT_EQ(Keys(d->ListView2).value(2), "Separator2");
        EXPECT_EQ(d->ListView2->item(2)->text(), "Separator");
        EXPECT_EQ(Keys(d->ListView1).value(0), "Separator");
        EXPECT_EQ(bar.toolbar.Layout().value(2), "|");
        ClickRow(d->ListView2, 2);
        EXPECT_TRUE(hands::ClickButton(d, "Move Up"));
        EXPECT_EQ(Keys(d->ListView2).value(1), "Separator1");
        EXPECT_EQ(Highlighted(d->ListView2), "Separator1");
        EXPECT_EQ(bar.toolbar.Layout(), QStringList({"Post", "|", "Open", "Split", "Options", "Help", "Close"}));
        EXPECT_TRUE(hands::ClickButton(d, "Close"));
    });
    EXPECT_EQ(o.result, "Post:Separator1:Open:Split:Options:Help:Close:");
}

TEST_F(Toolbar, RemoveAllThenAddASeparator) {
    Bar bar;
    const Outcome o = Customize(bar, kDefault, [&](FrmCustomizeToolbar* d) {
        QTest::keyClick(d->ListView1, Qt::Key_M); // Remove All Buttons
        EXPECT_EQ(d->ListView2->count(), 0);
        EXPECT_EQ(bar.toolbar.Count(), 0);
        EXPECT_FALSE(d->cmdTb[6]->isEnabled());
        QTest::keyClick(d->ListView1, Qt::Key_R); // Remove on an empty list: nothing
        EXPECT_EQ(d->ListView2->count(), 0);
        // The extra entry is "Separator", which stays available however often it is used. With the
        // table's 11 keys that makes 12 rows.
        EXPECT_EQ(d->ListView1->count(), bar.keys.size() + 1); // every button is available
        ClickRow(d->ListView1, 0);
        QTest::keyClick(d->ListView1, Qt::Key_A);
        // With nothing on the right to insert before, the separator lands in row 0 and takes its
        // name from there.
        EXPECT_EQ(Keys(d->ListView2), QStringList({"Separator0"}));
        EXPECT_EQ(Highlighted(d->ListView2), "Separator0");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(o.result, "Separator0:");
}

TEST_F(Toolbar, RemovePutsAButtonBackAndDropsASeparator) {
    Bar bar;
    const Outcome o = Customize(bar, "Post:Separator:Open:Help:", [&](FrmCustomizeToolbar* d) {
        // The plain "Separator" of the incoming list gets its row number as soon as the dialog
        // loads it.
        EXPECT_EQ(Keys(d->ListView2), QStringList({"Post", "Separator1", "Open", "Help"}));
        ClickRow(d->ListView2, 2);
        EXPECT_TRUE(hands::ClickButton(d, "<- Remove"));
        EXPECT_EQ(Keys(d->ListView2), QStringList({"Post", "Separator1", "Help"}));
        // Removing Open from row 2 moves the highlight up to row 1, so the next Remove takes the
        // separator without another click.
        EXPECT_EQ(Highlighted(d->ListView2), "Separator1");
        // Back in the available list at its table position.
        const QStringList avail = Keys(d->ListView1);
        EXPECT_LT(avail.indexOf("Close"), avail.indexOf("Open"));
        EXPECT_LT(avail.indexOf("Open"), avail.indexOf("Print"));
        EXPECT_TRUE(hands::ClickButton(d, "<- Remove")); // the separator
        EXPECT_EQ(Keys(d->ListView2), QStringList({"Post", "Help"}));
        // A removed separator is simply dropped: the available list already holds its one
        // permanent "Separator" entry and must not gain a second.
        EXPECT_EQ(Keys(d->ListView1).count("Separator"), 1);
        ClickRow(d->ListView2, 1);
        QTest::keyClick(d->ListView2, Qt::Key_D); // Move Down at the last entry: nothing
        EXPECT_EQ(Keys(d->ListView2), QStringList({"Post", "Help"}));
        EXPECT_FALSE(d->cmdTb[4]->isEnabled());
        EXPECT_TRUE(d->cmdTb[3]->isEnabled());
        hands::Press(d, Qt::Key_Escape);
    });
    EXPECT_EQ(o.result, "Post:Help:");
}

TEST_F(Toolbar, ResetKeepsIconSizeAndCaptions) {
    Bar bar;
    const Outcome o = Customize(
        bar, "Find:Help:",
        [&](FrmCustomizeToolbar* d) {
            EXPECT_TRUE(d->chkSize->isChecked());
            EXPECT_EQ(d->cboDisplay->currentIndex(), 0);
            // Reset replaces "Find:Help:" with the default list only. The small images and the
            // missing captions, passed in as `true, false` below, have to survive the rebuild.
            QTest::keyClick(d->ListView2, Qt::Key_E); // Reset
            EXPECT_EQ(Keys(d->ListView2), QStringList({"Post", "Open", "Split", "Options", "Help", "Close"}));
            EXPECT_EQ(bar.toolbar.ImageListAttached(), &bar.small);
            EXPECT_EQ(bar.toolbar.ButtonByKey("Post")->caption, "");
            EXPECT_TRUE(hands::ClickButton(d, "Close"));
        },
        true, false);
    EXPECT_EQ(o.result, kDefault);
    EXPECT_TRUE(o.small);
    EXPECT_FALSE(o.text);
}

TEST_F(Toolbar, EscapeAnswersLikeClose) {
    Bar bar;
    const Outcome o = Customize(
        bar, kDefault,
        [&](FrmCustomizeToolbar* d) {
            EXPECT_TRUE(hands::ClickButton(d, "Small Icons"));
            EXPECT_EQ(bar.toolbar.ImageListAttached(), &bar.small);
            EXPECT_TRUE(hands::PickInCombo(d->cboDisplay, " Icons"));
            EXPECT_EQ(bar.toolbar.ButtonByKey("Post")->caption, "");
            // In the closed display box, Left moves the focus to the Remove button instead of
            // changing the choice. Escape is then sent from that button, and the changes made so
            // far are still answered.
            QTest::keyClick(d->cboDisplay, Qt::Key_Left);
            EXPECT_TRUE(d->cmdTb[6]->hasFocus());
            QTest::keyClick(d->cmdTb[6], Qt::Key_Escape);
        },
        false, true);
    EXPECT_TRUE(o.small);
    EXPECT_FALSE(o.text);
    EXPECT_EQ(o.result, kDefault);
}

TEST_F(Toolbar, AddAllAndAHandEditedListAreCleaned) {
    Bar bar;
    const Outcome o = Customize(bar, "Post:Bogus::Post:Help", [&](FrmCustomizeToolbar* d) {
        // The unknown key, the empty item and the second Post are all dropped on loading, leaving
        // the first Post and Help.
        EXPECT_EQ(Keys(d->ListView2), QStringList({"Post", "Help"}));
        EXPECT_TRUE(d->CheckVisible("Help"));
        EXPECT_FALSE(d->CheckVisible("Bogus"));
        QTest::keyClick(d->ListView2, Qt::Key_L); // Add All Buttons
        // Add All puts the buttons in table order, not in the order they had on the toolbar.
        EXPECT_EQ(Keys(d->ListView2), bar.keys);
        EXPECT_EQ(Keys(d->ListView1), QStringList({"Separator"}));
        EXPECT_EQ(bar.toolbar.Count(), bar.keys.size());
        EXPECT_TRUE(hands::ClickButton(d, "Close"));
    });
    // JoinTBList puts ":" between items only, so this answer has no final one, just as the
    // starting list had none.
    EXPECT_EQ(o.result, JoinTBList(bar.keys));
}

// The display box's open list keeps its own keys: Escape closes the list alone and a letter
// typed there runs no command of the dialog.
TEST_F(Toolbar, TheOpenDisplayListKeepsItsKeys) {
    Bar bar;
    const Outcome o = Customize(bar, kDefault, [&](FrmCustomizeToolbar* d) {
        QTest::mouseClick(d->cboDisplay, Qt::LeftButton);
        hands::Settle();
        ASSERT_TRUE(d->cboDisplay->view()->isVisible()) << "the click opens the list";
        QTest::keyClick(d->cboDisplay->view(), Qt::Key_M); // Remove All Buttons outside the list
        // Still the six default buttons; had the letter reached the dialog, this list would be
        // empty.
        EXPECT_EQ(d->ListView2->count(), 6);
        QTest::keyClick(d->cboDisplay->view(), Qt::Key_Escape);
        hands::Settle();
        EXPECT_FALSE(d->cboDisplay->view()->isVisible());
        EXPECT_TRUE(d->isVisible()) << "Escape closed the list only";
        EXPECT_TRUE(hands::ClickButton(d, "Close"));
    });
    EXPECT_EQ(o.result, kDefault);
}
