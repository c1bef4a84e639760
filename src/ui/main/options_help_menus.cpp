/*
 * Builds the Options and Help menus on a window's menu bar and ties the commands shared by the
 * windows to them. The menus have to be added first: the other two methods read the item pointers
 * filled by that step, which are null before it. The status bar, update, web, e-mail and About
 * items get no command here.
 */
#include "ui/main/options_help_menus.h"

#include "shell/help.h"
#include "shell/strings.h"
#include "ui/main/menu_items.h"

#include <QMenuBar>

namespace mv {

void OptionsHelpMenus::AddOptionsHelpMenus(QMenuBar* bar, const QString& helpMenuName, bool separateHelpGroups) {
    mnuoptions = bar->addMenu(QStringLiteral("&Options"));
    mnuoptions->setObjectName(QStringLiteral("mnuoptions"));
    mnuShowToolBar = MenuItem(mnuoptions, "mnuShowToolBar", "Show Tool &Bar", true);
    mnuShowToolBar->setChecked(true);
    mnuShowToolBarText = MenuItem(mnuoptions, "mnuShowToolBarText", "Show Tool Bar Te&xt", true);
    mnuShowToolBarText->setChecked(true);
    // Slot 0 stays null, so the index is the number IconsCommand takes: 1 small, 2 large.
    mnuToolBarIcons[1] = MenuItem(mnuoptions, "mnuToolBarIcons_1", "&Small Icons", true);
    mnuToolBarIcons[2] = MenuItem(mnuoptions, "mnuToolBarIcons_2", "&Large Icons", true);
    mnuToolBarCustomize = MenuItem(mnuoptions, "mnuToolBarCustomize", "Customi&ze Tool Bar...");
    mnuToolBarReset = MenuItem(mnuoptions, "mnuToolBarReset", "R&eset Tool Bar");
    mnuoptions->addSeparator();
    mnuShowStatusBar = MenuItem(mnuoptions, "mnuShowStatusBar", "Sho&w Status Bar", true);
    mnuShowStatusBar->setChecked(true);
    mnuoptions->addSeparator();
    mnuSoftwareUpdateReminder = MenuItem(mnuoptions, "mnuSoftwareUpdateReminder", "Software &Update Reminder", true);
    mnuSoftwareUpdateReminder->setChecked(true);

    mnuHelpMenu = bar->addMenu(QStringLiteral("&Help"));
    mnuHelpMenu->setObjectName(helpMenuName);
    const char* helpCaptions[] = {"&Contents", "&Procedures", "&Troubleshooting", "&Search for Help on...",
                                  "&Index..."};
    // Names and slots count from 1, the captions from 0: i = 3 makes mnuHelp_3 with
    // helpCaptions[2], Troubleshooting.
    for (int i = 1; i <= 5; ++i)
        mnuHelp[size_t(i)] = MenuItem(mnuHelpMenu, QStringLiteral("mnuHelp_%1").arg(i), helpCaptions[i - 1]);
    // Hidden but still created, so the loop in ConnectToolbarAndTopics finds an item in each slot
    // from 1 to 5.
    mnuHelp[2]->setVisible(false);
    if (separateHelpGroups) mnuHelpMenu->addSeparator();
    mnuHelpQMIontheWeb = MenuItem(mnuHelpMenu, "mnuHelpQMIontheWeb", "QMI on the &Web...");
    mnuHelpUpdateSoftware = MenuItem(mnuHelpMenu, "mnuHelpUpdateSoftware", "Software &Update...");
    mnuHelpSendEmail = MenuItem(mnuHelpMenu, "mnuHelpSendEmail", "Send &E-mail to QMI...");
    if (separateHelpGroups) mnuHelpMenu->addSeparator();
    mnuHelpAbout = MenuItem(mnuHelpMenu, "mnuHelpAbout", "&About...");
}

ToolbarItems OptionsHelpMenus::ToolbarMenuItems() const {
    return ToolbarItems{mnuShowToolBar, mnuShowToolBarText, {nullptr, mnuToolBarIcons[1], mnuToolBarIcons[2]},
                        mnuToolBarCustomize, mnuToolBarReset};
}

void OptionsHelpMenus::ConnectToolbarAndTopics(const Connect& on,
                                               const std::function<WindowToolbar*()>& toolbar) const {
    // The toolbar is fetched when the command runs, so it may be created after this call, but the
    // function has to return one by the time an item is used.
    on(mnuShowToolBar, [toolbar] { toolbar()->ShowToolBarCommand(); });
    on(mnuShowToolBarText, [toolbar] { toolbar()->ShowToolBarTextCommand(); });
    for (int i = 1; i <= 2; ++i)
        on(mnuToolBarIcons[size_t(i)], [toolbar, i] { toolbar()->IconsCommand(i); });
    on(mnuToolBarCustomize, [toolbar] { toolbar()->CustomizeCommand(); });
    on(mnuToolBarReset, [toolbar] { toolbar()->ResetCommand(); });
    for (int i = 1; i <= 5; ++i) {
        // The lambda copies this pointer, and the topic comes from the caption as it reads at the
        // click.
        QAction* item = mnuHelp[size_t(i)];
        on(item, [item] { CallHelp(MenuCaptionText(item)); });
    }
}

} // namespace mv
