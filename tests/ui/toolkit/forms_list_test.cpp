/*
 * Checks the toolkit helpers that format quantities, build window captions and list the loaded
 * windows. The quantity and caption-fitting tests are plain calls on values, while the others go
 * through process-wide state: the toolkit hooks, EntityName, the fiscal months source and the
 * forms list presenter. Each test that sets such state puts it back before it ends, because the
 * next test in the same process would otherwise see it. ShowFormsList hands its result to the
 * presenter, so a presenter has to be set before the call.
 */
#include "ui/toolkit/forms_list.h"

#include "shell/date_texts.h"
#include "shell/globals.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QMainWindow>
#include <QLabel>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

using namespace mv;

TEST(FormatQty, OrdinaryAndBondQuantities) {
    struct C {
        double qty;
        // With 8 or 45 the quantity is multiplied by 1000 and rounded to a whole number, so 2.5
        // gives "2,500" and 0.0006 gives "1". With 1 it keeps up to four decimals. A negative that
        // rounds to nothing loses its sign: -0.0004 becomes -0.4 and then "0".
        long ft;
        const char* text;
    } cases[] = {
        {1234.5, 1, "1,234.5"},
        {100, 1, "100"},
        {0.00001, 1, "0"},
        {-2.25, 1, "-2.25"},
        {1234.56789, 1, "1,234.5679"},
        {2.5, 8, "2,500"},
        {0.0004, 8, "0"},
        {0.0006, 8, "1"},
        {2.5, 45, "2,500"},
        {-0.0006, 8, "-1"},
        {-2.5, 45, "-2,500"},
        {-0.0004, 8, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatQty(c.qty, c.ft), c.text) << c.qty << " ft " << c.ft;
}

TEST(FormatQty, GroupsWithTheUsersSeparator) {
    ResetToolkitHooks();
    Hooks().thousandSeparator = [] { return QStringLiteral(" "); };
    EXPECT_EQ(FormatQty(1234567.25, 1), "1 234 567.25");
    ResetToolkitHooks();
}

TEST(CaptionEntityYear, YearLabels) {
    EXPECT_EQ(YearLabelOfFiscalMonths("JanFebMarAprMayJunJulAugSepOctNovDec1999"), "1999");
    EXPECT_EQ(YearLabelOfFiscalMonths("JulAugSepOctNovDecJanFebMarAprMayJun1997"), "97-98");
    EXPECT_EQ(YearLabelOfFiscalMonths("JulAugSepOctNovDecJanFebMarAprMayJun1999"), "99-00");
}

TEST(CaptionEntityYear, EntityNameShortensFromTheRight) {
    auto width = [](const QString& t) { return int(t.size()) * 100; }; // 100 twips a character
    // The caption has 30 characters, so it fits at 30 * 100 + 1400 = 4400 twips. At 4100 the name
    // is cut to "Acme Hold", 26 characters needing 4000; one character more would need exactly
    // 4100, and that is not accepted once shortening has begun.
    const QString full = "  Chart - Acme Holdings - 1999";
    EXPECT_EQ(FittedCaption("Chart", "Acme Holdings", "1999", int(full.size()) * 100 + 1400, width), full);
    // Three characters too narrow: the name loses characters until the caption fits with room.
    EXPECT_EQ(FittedCaption("Chart", "Acme Holdings", "1999", int(full.size() - 3) * 100 + 1400, width),
              "  Chart - Acme Hold - 1999");
    // Far too narrow: one character of the name is left, never less.
    EXPECT_EQ(FittedCaption("Chart", "Acme Holdings", "1999", 10, width), "  Chart - A - 1999");
    // Without an entity name the year is left out too, and the title itself is not shortened
    // however narrow the window.
    EXPECT_EQ(FittedCaption("Chart", "", "1999", 10, width), "  Chart");
}

TEST(CaptionEntityYear, SetsTheWindowCaption) {
    EntityName = "Acme";
    SetDateFiscalMonthsSource([] { return QStringLiteral("JulAugSepOctNovDecJanFebMarAprMayJun1997"); });
    QDialog window;
    window.resize(800, 200);
    SetCaptionEntityYear(&window, "Chart of Accounts");
    EXPECT_EQ(window.windowTitle(), "  Chart of Accounts - Acme - 97-98");
    EXPECT_GT(CaptionTextWidth(&window, "Chart"), 0);
    // A null window measures as 0 instead of being dereferenced.
    EXPECT_EQ(CaptionTextWidth(nullptr, "Chart"), 0);
    EntityName.clear();
    SetCaptionEntityYear(&window, "Chart of Accounts");
    EXPECT_EQ(window.windowTitle(), "  Chart of Accounts");
    SetDateFiscalMonthsSource({});
}

// The list follows the order the windows were loaded in, not the toolkit's own order.
// Windows an earlier test closed are deleted once the event loop runs; these tests run none.
void DeleteClosedWindows() {
    // The null receiver covers every object, and naming the event type leaves other posted events
    // in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(FormsList, WindowsComeInTheOrderTheyWereLoaded) {
    DeleteClosedWindows();
    std::vector<std::unique_ptr<QDialog>> windows;
    QStringList expected{"Forms Collection"};
    for (const char* title : {"Zulu", "Alpha", "Mike", "Echo", "Kilo", "Bravo", "Yankee", "Delta"}) {
        windows.push_back(std::make_unique<QDialog>());
        new QLabel(title, windows.back().get()); // a window's constructor builds its controls
        windows.back()->setWindowTitle(title);
        expected << title;
    }
    // Showing a window must not move it in the list.
    windows[3]->show();
    QStringList shown;
    // The lambda holds a reference to a local, so the presenter is removed before that local goes
    // away.
    SetFormsListPresenter([&](const QStringList& items) { shown = items; });
    ShowFormsList();
    SetFormsListPresenter({});
    EXPECT_EQ(shown, expected);
}

TEST(FormsList, ListsEveryLoadedWindowHiddenOnesIncluded) {
    DeleteClosedWindows();
    QMainWindow main;
    main.setWindowTitle("Maravel Transactions");
    QDialog hidden;
    hidden.setWindowTitle("Hidden One");
    QDialog untitled;
    QStringList shown;
    SetFormsListPresenter([&](const QStringList& items) { shown = items; });
    ShowFormsList();
    SetFormsListPresenter({});
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.at(0), "Forms Collection");
    EXPECT_TRUE(shown.contains("Maravel Transactions"));
    EXPECT_TRUE(shown.contains("Hidden One"));
    // An untitled window still takes a row; mid(1) leaves out the list's own caption, which makes
    // the total one caption and three windows.
    EXPECT_TRUE(shown.mid(1).contains(""));
    EXPECT_EQ(shown.size(), 4);
}
