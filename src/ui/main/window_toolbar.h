#pragma once
// The configurable toolbar of the main window and of the file window: one procedure set for
// both. A window hands over its toolbar, its Options items, its settings section and its
// button table; this class keeps the key and tip lists, the default and current button lists,
// the two image lists, restores and saves the four toolbar keys of QMWIN.INI, and carries the
// Options items' commands and the Customize Toolbar dialog.
#include "shell/ini_settings.h"
#include "ui/toolkit/toolbar_model.h"
#include "ui/toolkit/window_fwd.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace mv {

struct ToolbarItems {
    QAction* showToolBar = nullptr;     // mnuShowToolBar
    QAction* showToolBarText = nullptr; // mnuShowToolBarText
    std::array<QAction*, 3> icons{};    // mnuToolBarIcons(1) small, (2) large
    QAction* customize = nullptr;       // mnuToolBarCustomize
    QAction* reset = nullptr;           // mnuToolBarReset
};

class WindowToolbar {
public:
    // relayout: the window's own re-layout after the toolbar changed.
    WindowToolbar(TBToolbar* toolbar, const QString& section, const ToolbarItems& items,
                  std::function<void()> relayout);

    QStringList TBKeys;
    QStringList TBTips;
    QStringList TBDefault;
    QStringList TBCurrent;
    QString TBIniFile;
    ImageList imlSmall{24};
    ImageList imlLarge{32};

    // Prepares the toolbar from the window's button table and default list, then applies
    // the saved settings.
    void InitToolbar(const QString& table, const QString& defaultList);
    void LoadToolbarSettings(const QString& file);
    void SaveToolbarSettings(const QString& file);
    // 1 small, 2 large; the checked item is the disabled one.
    void SetIconSizeMenu(int size);
    void ApplyToolbarText();
    void ResetToolbar();
    void SetDefaultButtons(const QString& list);
    void SetCurrentButtons(const QString& list);
    void ApplyButtonList(const QString& list, bool showText, bool icon);

    // The Options items' commands.
    void ShowToolBarCommand();
    void ShowToolBarTextCommand();
    void IconsCommand(int index);
    void CustomizeCommand(); // the double-click, then the re-layout
    void ResetCommand();
    // The toolbar's double-click: Customize Toolbar unless its item is disabled.
    void Customize();

    // Shows the Options menu when the right button is released over the toolbar or pressed
    // over the status bar.
    void InstallPopup(QMenu* options, QWidget* statusBar);

    // A key's button is there and shown.
    bool HasButton(const QString& key) const;

private:
    // The four keys as a save writes them from what the toolbar shows now.
    std::vector<std::pair<QString, QString>> SettingsImage() const;

    TBToolbar* m_bar;
    QString m_section;
    ToolbarItems m_items;
    std::function<void()> m_relayout;
    // What this window showed of its keys: its close writes only what its user changed.
    ShownSettings m_shown;
};

} // namespace mv
