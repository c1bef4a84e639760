#pragma once
// What the account list windows (Select Account and the lots of a split sell) share: the
// Show Only groups of classes and formats, the pop-up menu with its items, the Ctrl keys of
// the Show Only choices, and the key code of a key event.
#include "shell/ini_settings.h"
#include "ui/toolkit/window_fwd.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QPoint;

namespace mv {

// Show Only formats 1 to 10 (Stocks .. Private Equity) and class groups 1 to 3 (Assets &
// Liabilities; with Equities; Income & Expenses).
bool FormatGroupMatch(int group, qint16 formatType);
bool ClassGroupMatch(int group, const QString& className);

// The items of the pop-up menu, named as the windows name them.
struct ActListMenuItems {
    // What the list window showed of its settings (columns, Include Sold, the View): its close
    // writes only what its user changed.
    ShownSettings SettingsShown;
    QMenu* mnuPopup = nullptr;
    QAction* mnuFind = nullptr;
    QAction* mnuFindNext = nullptr;
    QAction* mnuRefresh = nullptr;
    QMenu* mnuSort = nullptr;
    std::vector<QAction*> mnuSortCol; // one a column
    QMenu* mnuHide = nullptr;
    std::vector<QAction*> mnuHideCol; // one a column
    QAction* mnuHideReset = nullptr;
    QAction* mnuHideShowAll = nullptr;
    QMenu* mnushowonlymenu = nullptr;
    QAction* mnuShowOnlyAll = nullptr;
    std::array<QAction*, 6> mnuShowOnlyClass{}; // 1 to 5
    std::array<QAction*, 4> mnuShowClasses{};   // 1 to the groups shown
    std::array<QAction*, 11> mnuShowFormats{};  // 1 to 10
    QAction* mnuIncludeSold = nullptr;
    QMenu* mnuView = nullptr;
    std::array<QAction*, 4> mnuViewActive{}; // 1 to 3
    QAction* mnuExporttoExcel = nullptr;
    QAction* mnuPrintList = nullptr;
    QAction* mnuPrintScreen = nullptr;
    QAction* mnuQualifier = nullptr;
    QAction* mnuUseSymbol = nullptr; // only where the list takes a symbol

    // The first checked View item (1 to 3), 1 when none.
    int ViewChoice() const;
    // Checks the View item and disables it (the others enabled); false outside 1 to 3.
    bool CheckView(int item);
};

struct ActListMenuLayout {
    QStringList columnCaptions; // the Sort and Hide items
    int classGroups = 3;        // the class groups offered (2 or 3)
    bool separators = true;
    bool useSymbol = true;
};

// What the items do. The Include Sold item's check is toggled by toggleIncludeSold itself, so
// that keys and the menu act alike.
struct ActListCommands {
    std::function<void(bool next)> find;
    std::function<void()> refresh;
    std::function<void(int col)> sortColumn;
    std::function<void(int col)> hideColumn;
    std::function<void()> resetColumns;
    std::function<void()> showAllColumns;
    std::function<void()> showAllClasses;
    std::function<void(int k)> showOnlyClass;
    std::function<void(int g)> showClassGroup;
    std::function<void(int f)> showFormatGroup;
    std::function<void()> toggleIncludeSold;
    std::function<void(int item)> chooseView;
    std::function<void()> exportList;
    std::function<void()> printList;
    std::function<void()> printScreen;
    std::function<void()> qualifier;
    std::function<void()> useSymbol;
    // Keys and the pointer: F1, the context-menu key (the pop-up at the Menu button), the
    // right button on the grid (the pop-up at the pointer) and Escape.
    std::function<void()> help;
    std::function<void()> popup;
    std::function<void(const QPoint& globalPos)> popupAt;
    std::function<void()> cancel;
};

void BuildActListMenu(QWidget* owner, ActListMenuItems& items, const ActListMenuLayout& layout,
                      const ActListCommands& commands);
// The Hide and Sort checks as the grid stands, before the menu opens.
void UpdateActListMenuChecks(ActListMenuItems& items, const std::function<bool(int col)>& hidden,
                             const std::function<bool(int col)>& sorted);

// The Show Only captions get their keys; Include Sold and the View come from the section
// (Include Sold from soldDefault when the section has none, else left as it is).
void LoadActListMenuSettings(ActListMenuItems& items, const QString& section,
                             const std::optional<bool>& soldDefault = std::nullopt);
void SaveActListMenuSettings(const ActListMenuItems& items, const QString& section);
// Include Sold and the View as the save writes them.
SettingsImage ActListMenuSettingsImage(const ActListMenuItems& items, const QString& section);

// The Ctrl keys of the Show Only choices (class groups, formats, classes 1 to 5, All and
// Include Sold); true when the key was one of them.
bool ActListFilterKey(int key, const ActListCommands& commands);

// The classic key code of a key event (keypad digits and plus as the keypad reports them).
int ActListKeyCodeOf(const QKeyEvent* event);

} // namespace mv
