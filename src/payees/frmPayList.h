#pragma once
// The Select Payee/Payor list: a modal grid of payees (name, number, type, set number) that
// the user sorts, narrows to one kind, searches and prints, and answers through the tag of
// cmdListBox[1]: "1" a row chosen (O&K, Enter, a double click), "True" cancelled, "-1" Use
// Set #, "-3" Refresh. Column widths and sort orders are kept under "Select Payee/Payor".
#include "payees/payee_selection.h"
#include "shell/ini_settings.h"
#include "ui/toolkit/find_grid.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>
#include <memory>

namespace mv {

class frmPayList : public QDialog {
public:
    explicit frmPayList(QWidget* parent = nullptr);
    ~frmPayList() override;

    std::unique_ptr<vb::FlexGrid> grid; // the rows the driver fills (row 0 the header)
    vb::FlexView* flexPayList = nullptr;
    std::array<QPushButton*, 6> cmdListBox{}; // 1 O&K, 2 Cancel, 3 Help, 4 Menu, 5 Use Set #
    QMenu* mnuPopup = nullptr;
    QAction* mnuFind = nullptr;
    QAction* mnuFindNext = nullptr;
    QAction* mnuRefresh = nullptr;
    QMenu* mnuSort = nullptr;
    std::array<QAction*, 4> mnuSortCol{};
    QMenu* mnuHide = nullptr;
    std::array<QAction*, 4> mnuHideCol{};
    QAction* mnuHideReset = nullptr;
    QMenu* mnushowonlymenu = nullptr;
    std::array<QAction*, 4> mnuShowOnlyType{}; // 1..3
    QAction* mnuShowOnlyAll = nullptr;
    QAction* mnuPrintList = nullptr;
    QAction* mnuPrintScreen = nullptr;
    QAction* mnuQualifier = nullptr;

    // Fills the grid from the request and makes the start row current.
    void Fill(const PayListRequest& request);
    // The answer tag and the number in column 1 of the current row.
    QString AnswerTag() const;
    QString CurrentNumberText() const;
    int CurrentRow() const;
    void SetCurrentRow(int row);

    // Commands (also reached by keys and the menu).
    void SortByMenu(int col);
    void SortByHeader(int col);
    void SortRoutine();
    void HideColumn(int col);
    void HideReset();
    void ShowOnly(int kind); // 0 all
    void PrepareMenu();
    void Find();
    void FindNext();
    void PrintList();
    // Saves the position, the widths and the sort orders (the driver's unload).
    void Unload();
    // Runs the sort that saved settings asked for (the first activation).
    void RunDueSort();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void Answer(const QString& tag);
    void OpenMenuUnderButton();
    void ShowCurrent();
    bool HandleKey(QKeyEvent* event);
    void LoadSettings();
    // The column widths and sorts as the close writes them; what the window showed of them.
    mv::SettingsImage SettingsImage() const;
    mv::ShownSettings m_shown;
    FlexSearchState m_find;
    bool m_sortDue = false;
    bool m_unloaded = false;
};

// Fills and shows the list modally; 0 cancel, -1 Use Set #, -3 Refresh, else the payee
// number of the chosen row.
qint32 RunPayListWindow(const PayListRequest& request);

} // namespace mv
