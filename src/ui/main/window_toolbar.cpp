#include "ui/main/window_toolbar.h"

#include "shell/forms.h"
#include "shell/ini_settings.h"
#include "ui/toolkit/FrmCustomizeToolbar.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>

namespace mv {

namespace {

// Right button: released over the toolbar, pressed over the status bar.
class PopupFilter : public QObject {
public:
    PopupFilter(QObject* parent, QMenu* menu, QObject* toolbar, QObject* statusBar)
        : QObject(parent), m_menu(menu), m_toolbar(toolbar), m_status(statusBar) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool release = event->type() == QEvent::MouseButtonRelease && watched == m_toolbar;
        const bool press = event->type() == QEvent::MouseButtonPress && watched == m_status;
        if (release || press) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::RightButton) {
                m_menu->popup(e->globalPosition().toPoint());
                return true;
            }
        }
        return false;
    }

private:
    QMenu* m_menu;
    QObject* m_toolbar;
    QObject* m_status;
};

} // namespace

WindowToolbar::WindowToolbar(TBToolbar* toolbar, const QString& section, const ToolbarItems& items,
                             std::function<void()> relayout)
    : m_bar(toolbar), m_section(section), m_items(items), m_relayout(std::move(relayout)) {
    // The toolbar's own customisation is never offered: a double-click opens the dialog.
    m_bar->setMovable(false);
    m_bar->setFloatable(false);
    m_bar->setContextMenuPolicy(Qt::PreventContextMenu);
    QObject::connect(m_bar, &TBToolbar::DblClick, m_bar, [this] {
        Customize();
        if (m_relayout) m_relayout();
    });
}

void WindowToolbar::InitToolbar(const QString& table, const QString& defaultList) {
    m_bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    SplitTBKeyTips(table, TBKeys, TBTips);
    SetDefaultButtons(defaultList);
    imlSmall.Clear();
    imlLarge.Clear();
    FillImageList(imlSmall, TBKeys);
    FillImageList(imlLarge, TBKeys);
    LoadTBImageKeys(m_bar, &imlSmall, &imlLarge, TBKeys, TBTips);
    TBIniFile = QMWinIniName();
    LoadToolbarSettings(TBIniFile);
}

void WindowToolbar::LoadToolbarSettings(const QString& file) {
    // Every key is read, whatever the others hold: each is remembered as this window shows it,
    // and a key another copy wrote alone (the toolbar hidden, say) is shown.
    const ShownScope scope(m_shown);
    m_shown.Clear();
    const QString list = GetIniValue(file, m_section, QStringLiteral("TBPreference"));
    const QString shown = GetIniValue(file, m_section, QStringLiteral("ToolBar")).trimmed();
    const QString icons = GetIniValue(file, m_section, QStringLiteral("ToolBarIcons")).trimmed();
    const QString text = GetIniValue(file, m_section, QStringLiteral("ToolBarText")).trimmed();
    // A flag the file lacks: on the first start (no button list) the toolbar is shown with
    // captions; beside a stored list it is off, as the file always held the four keys together.
    const bool first = list.isEmpty();
    const auto flag = [first](const QString& value, bool firstStart) {
        return value.isEmpty() ? first && firstStart : BoolFromIni(value);
    };
    if (list.isEmpty())
        ResetToolbar();
    else
        ApplyButtonList(list, true, true);
    const bool visible = flag(shown, true);
    m_bar->setVisible(visible);
    m_items.showToolBar->setChecked(visible);
    const bool small = flag(icons, false);
    SetTBImageList(m_bar, &imlSmall, &imlLarge, small);
    SetIconSizeMenu(small ? 1 : 2);
    const bool captions = flag(text, true);
    ShowTBText(m_bar, captions);
    m_items.showToolBarText->setChecked(captions);
    for (const auto& [key, value] : SettingsImage()) m_shown.Show(file, m_section, key, value);
}

std::vector<std::pair<QString, QString>> WindowToolbar::SettingsImage() const {
    return {{QStringLiteral("TBPreference"), JoinTBList(TBCurrent)},
            {QStringLiteral("ToolBar"), IniFromBool(m_items.showToolBar->isChecked())},
            {QStringLiteral("ToolBarText"), IniFromBool(m_items.showToolBarText->isChecked())},
            {QStringLiteral("ToolBarIcons"), IniFromBool(m_items.icons[1]->isChecked())}};
}

void WindowToolbar::SaveToolbarSettings(const QString& file) {
    // The four keys are one set: the readers take a flag the file lacks beside a stored list as
    // off, so a list written alone (a first start's customizing) would hide the toolbar.
    mv::SettingsImage image;
    for (const auto& [key, value] : SettingsImage())
        image.push_back({m_section, key, value});
    // The toolbar is the user's choice: a customized one goes over another copy's.
    WriteChosenSet(m_shown, file, image);
}

void WindowToolbar::SetIconSizeMenu(int size) {
    if (size != 1 && size != 2) size = 2;
    m_items.icons[1]->setChecked(size == 1);
    m_items.icons[1]->setEnabled(size != 1);
    m_items.icons[2]->setChecked(size == 2);
    m_items.icons[2]->setEnabled(size != 2);
}

void WindowToolbar::ApplyToolbarText() {
    ShowTBText(m_bar, m_items.showToolBarText->isChecked());
}

void WindowToolbar::ResetToolbar() {
    ApplyButtonList(JoinTBList(TBDefault), true, true);
}

void WindowToolbar::SetDefaultButtons(const QString& list) {
    TBDefault = SplitTBList(list);
}

void WindowToolbar::SetCurrentButtons(const QString& list) {
    TBCurrent = SplitTBList(list);
}

void WindowToolbar::ApplyButtonList(const QString& list, bool showText, bool icon) {
    SetCurrentButtons(list);
    BuildToolbar(m_bar, &imlLarge, list, showText, icon);
}

void WindowToolbar::ShowToolBarCommand() {
    m_bar->setVisible(m_items.showToolBar->isChecked());
    if (m_relayout) m_relayout();
}

void WindowToolbar::ShowToolBarTextCommand() {
    ApplyToolbarText();
    WaitSeconds(0.01);
    if (m_relayout) m_relayout();
}

void WindowToolbar::IconsCommand(int index) {
    QAction* chosen = m_items.icons[size_t(index)];
    // The item toggled its own check on the click: undo that first, so "already checked"
    // is told apart.
    chosen->setChecked(!chosen->isChecked());
    if (chosen->isChecked()) return;
    const bool small = index == 1;
    SetTBImageList(m_bar, &imlSmall, &imlLarge, small);
    SetIconSizeMenu(small ? 1 : 2);
    WaitSeconds(0.01);
    if (m_relayout) m_relayout();
}

void WindowToolbar::Customize() {
    if (!m_items.customize->isEnabled()) return;
    bool small = m_items.icons[1]->isChecked();
    bool text = m_items.showToolBarText->isChecked();
    QString result;
    RunCustomizeToolbar(m_bar, JoinTBList(TBKeys), JoinTBList(TBCurrent), JoinTBList(TBDefault), &imlLarge,
                        &imlSmall, small, text, result);
    SetCurrentButtons(result);
    m_items.showToolBarText->setChecked(text);
    SetIconSizeMenu(small ? 1 : 2);
    if (m_relayout) m_relayout();
}

void WindowToolbar::CustomizeCommand() {
    Customize();
    if (m_relayout) m_relayout();
}

void WindowToolbar::ResetCommand() {
    ResetToolbar();
    WaitSeconds(0.01);
    if (m_relayout) m_relayout();
}

void WindowToolbar::InstallPopup(QMenu* options, QWidget* statusBar) {
    auto* filter = new PopupFilter(m_bar, options, m_bar, statusBar);
    m_bar->installEventFilter(filter);
    if (statusBar) statusBar->installEventFilter(filter);
}

bool WindowToolbar::HasButton(const QString& key) const {
    for (int i = 1; i <= m_bar->Count(); ++i)
        if (m_bar->Button(i)->key == key) return true;
    return false;
}

} // namespace mv
