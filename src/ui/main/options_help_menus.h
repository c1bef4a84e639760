#pragma once
// The Options and Help menus that the main window and the file window both carry: their
// items, and the toolbar and help-topic commands behind them, in one place so that the two
// windows cannot drift apart.
#include "ui/main/window_toolbar.h"
#include "ui/toolkit/window_fwd.h"

#include <QString>

#include <array>
#include <functional>

namespace mv {

struct OptionsHelpMenus {
    QMenu* mnuoptions = nullptr;
    QAction* mnuShowToolBar = nullptr;
    QAction* mnuShowToolBarText = nullptr;
    std::array<QAction*, 3> mnuToolBarIcons{}; // 1 and 2
    QAction* mnuToolBarCustomize = nullptr;
    QAction* mnuToolBarReset = nullptr;
    QAction* mnuShowStatusBar = nullptr;
    QAction* mnuSoftwareUpdateReminder = nullptr;
    QMenu* mnuHelpMenu = nullptr;
    std::array<QAction*, 6> mnuHelp{}; // 1 to 5
    QAction* mnuHelpQMIontheWeb = nullptr;
    QAction* mnuHelpUpdateSoftware = nullptr;
    QAction* mnuHelpSendEmail = nullptr;
    QAction* mnuHelpAbout = nullptr;

    // Adds the two menus at the end of the bar. The Help menu's control name is the window's
    // own; the file window sets its web and About items apart with separators.
    void AddOptionsHelpMenus(QMenuBar* bar, const QString& helpMenuName, bool separateHelpGroups);
    // The Options items the window's toolbar keeps in step with it.
    ToolbarItems ToolbarMenuItems() const;
    // The commands both windows give alike: the toolbar items run the toolbar's commands and
    // the help items open their topics. `on` is the window's way of tying an item to a command.
    using Connect = std::function<void(QAction*, std::function<void()>)>;
    void ConnectToolbarAndTopics(const Connect& on, const std::function<WindowToolbar*()>& toolbar) const;
};

} // namespace mv
