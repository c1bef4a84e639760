/*
 * Carries the shared half of a modal account list window, with a derived window supplying the rest
 * through virtual methods. Buttons, menu items and keys all end in the functions that Commands
 * binds, so one request takes one path whichever way it is made. A request that must leave the
 * window stores a tag through Answer and closes the dialog, and the opener then reads Tag. The
 * derived window has to create the grid and the menu items before the methods here use them.
 */
#include "accounts/select/act_list_dialog.h"

#include "accounts/select/act_list_window.h"
#include "accounts/select/list_window_parts.h"
#include "accounts/select/select_rights.h"
#include "platform/grid/flex_grid.h"
#include "qualifiers/acct_qualifier.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "ui/toolkit/find_grid.h"
#include "ui/toolkit/list_grid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace mv {

struct ActListDialog::FindSettings {
    FlexSearchState state;
};

ActListDialog::ActListDialog(QWidget* parent) : QDialog(parent), m_find(std::make_unique<FindSettings>()) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(true);
}

// Defaulted here, where FindSettings is complete, because the unique_ptr in the header cannot
// delete an incomplete type.
ActListDialog::~ActListDialog() = default;

QHBoxLayout* ActListDialog::BuildListButtons(int count, const char* const captions[],
                                             const char* const tips[], std::initializer_list<int> order) {
    // Buttons count from 1 as their tags and cases do, so slot 0 stays null and captions[0] and
    // tips[0] are not read.
    for (int i = 1; i <= count; ++i)
        cmdListBox[size_t(i)] =
            NewListButton(this, i, captions[i], tips[i], [this](int index) { ClickButton(index); });
    lblSymbol = new QLabel(this);
    lblSymbol->setObjectName(QStringLiteral("lblSymbol"));
    lblSymbol->hide();
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addStretch(1);
    for (int i : order)
        row->addWidget(cmdListBox[size_t(i)]);
    return row;
}

void ActListDialog::SetUpListGrid(int cols, const std::function<void(vb::FlexGrid& grid, int col)>& column) {
    vb::FlexGrid& g = *flexActList;
    g.SetRedraw(false);
    g.SetCols(cols);
    g.SetFixedRows(1);
    g.SetFixedCols(0);
    g.SetRows(1);
    for (int c = 0; c < cols; ++c)
        column(g, c);
    g.SetRedraw(true);
}

// Every answer closes with Accepted, Cancel included, so only the tag tells the outcomes apart and
// not the dialog's result code.
void ActListDialog::Answer(const QString& tag) {
    m_tag = tag;
    done(QDialog::Accepted);
}

void ActListDialog::ClickListButton(int index, const QString& helpTopic) {
    switch (index) {
    case 2:
        Answer(QStringLiteral("True"));
        break;
    case 3:
        CallHelp(helpTopic);
        cmdListBox[1]->setFocus();
        break;
    case 4:
        ShowPopup(cmdListBox[4]->mapToGlobal(cmdListBox[4]->rect().bottomRight()));
        break;
    default:
        break;
    }
}

// The right is checked only when the qualifier dialog is not already open. The button and the menu
// item are disabled together, so neither offers what the other refuses.
bool ActListDialog::DisableQualifierChoice() {
    if (!IsAcctQualDlgShown() && !NoViewPermission(kQualifierFunction)) return false;
    cmdListBox[5]->setEnabled(false);
    mnuQualifier->setEnabled(false);
    return true;
}

void ActListDialog::ChooseView(int item) {
    // An item outside 1 to 3 leaves the window open, with no answer given.
    if (CheckView(item)) Answer(QStringLiteral("-3"));
}

void ActListDialog::UpdatePopupChecks() {
    const vb::FlexGrid& g = *flexActList;
    // A column squeezed to a width of 100 or less counts as hidden in the menu, even if it was not
    // hidden outright.
    UpdateActListMenuChecks(
        *this, [&](int c) { return g.ColWidth(c) <= 100 || g.ColHidden(c); },
        [&](int c) { return g.ColSort(c) != vb::flexSortNone; });
}

void ActListDialog::ShowPopup(const QPoint& globalPos) {
    UpdatePopupChecks();
    mnuPopup->popup(globalPos);
}

void ActListDialog::FindInList(bool findNext) {
    FindInFlexList(*flexActList, m_find->state, findNext);
    ShowCurrentRow();
}

void ActListDialog::PrintList() {
    PrintFlexList(*flexActList, windowTitle());
}

ActListCommands ActListDialog::Commands() {
    // The qualifier and useSymbol members stay empty here, and calling an empty std::function
    // throws, so an override must fill those its window offers.
    ActListCommands c;
    c.find = [this](bool next) { FindInList(next); };
    c.refresh = [this] { Answer(QStringLiteral("-3")); };
    c.sortColumn = [this](int col) { SortByColumn(col); };
    c.hideColumn = [this](int col) { HideColumn(col); };
    c.resetColumns = [this] { ResetColumns(); };
    c.showAllColumns = [this] { ShowAllColumns(); };
    c.showAllClasses = [this] { ShowAllClasses(); };
    c.showOnlyClass = [this](int k) { ShowOnlyClass(k); };
    c.showClassGroup = [this](int g) { ShowClassGroup(g); };
    c.showFormatGroup = [this](int f) { ShowFormatGroup(f); };
    c.toggleIncludeSold = [this] { ToggleIncludeSold(); };
    c.chooseView = [this](int item) { ChooseView(item); };
    c.exportList = [this] { ExportList(); };
    c.printList = [this] { PrintList(); };
    c.printScreen = [this] { PrintFormRetry(this); };
    // The list buttons: 2 Cancel, 3 Help, 4 Menu.
    c.help = [this] { ClickButton(3); };
    c.popup = [this] { ClickButton(4); };
    c.popupAt = [this](const QPoint& at) { ShowPopup(at); };
    c.cancel = [this] { ClickButton(2); };
    return c;
}

bool ActListDialog::HandleKeyDown(int key, int shift) {
    return ActListKeyDown(key, shift, Commands());
}

void ActListDialog::keyPressEvent(QKeyEvent* event) {
    // The list's keys come first; only a key they do not take reaches QDialog, with its own
    // handling of Enter and Escape.
    if (ActListWindowKeyPress(event, Commands())) return;
    QDialog::keyPressEvent(event);
}

} // namespace mv
