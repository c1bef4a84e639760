#pragma once
// The Select Account window: a modal grid of accounts (flexActList) with OK, Cancel, Help,
// Menu, Qualifier... and Symbol... The driver (act_list) fills the grid, shows the window and
// reads its answer from the tag of the OK button: "1" OK, "True" Cancel, "-1" Qualifier,
// "-2" Symbol, "-3" Refresh, empty when closed otherwise. The window keeps its position,
// columns, Include Sold and View choice in QMWIN.INI, in the section of the list's title.
#include "accounts/select/act_list_menu.h"
#include "platform/grid/flex_grid.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

namespace mv {

constexpr int kActListGridCols = 16;

class frmActList : public QDialog, public ActListMenuItems {
    Q_OBJECT
public:
    // Loads the window: the settings section is the stored list title (ActBoxCaption).
    explicit frmActList(QWidget* parent = nullptr);
    ~frmActList() override;

    vb::FlexGrid* flexActList = nullptr;
    vb::FlexView* flexActListView = nullptr;
    std::array<QPushButton*, 7> cmdListBox{}; // 1 OK, 2 Cancel, 3 Help, 4 Menu, 5 Qualifier, 6 Symbol
    QLabel* lblSymbol = nullptr;

    // The answer (the tag of cmdListBox(1)).
    QString Tag() const { return m_tag; }
    // The settings section the window was loaded with.
    QString Section() const { return m_section; }
    // Writes the settings (the unload).
    void SaveActListSettings();
    // Makes the grid's current row the view's, scrolled into view.
    void ShowCurrentRow();

    // Commands (also reached from the menu, the buttons and the keys).
    void ClickButton(int index);
    void ShowOnlyClass(int k);
    void ShowClassGroup(int g);
    void ShowFormatGroup(int f);
    void ShowAllClasses();
    void ToggleIncludeSold();
    void ChooseView(int item);
    void ToggleColSort(int col);
    void ApplyColSort();
    void HideColumn(int col);
    void ResetActListColumns();
    // Widens the symbol and format columns, where they still have their design width, to the
    // widest text they hold, so that a CUSIP or a long format name shows whole.
    void FitTextColumns();
    void ShowAllColumns();
    void FindInActList(bool findNext);
    void PrintActList();
    void ExportActList();
    void ShowPopup(const QPoint& globalPos);
    void UpdatePopupChecks();
    // The key handling of the window, its buttons and the grid (VB key code and shift).
    bool HandleKeyDown(int key, int shift);
    // A default width and hidden mark of a column for the loaded section.
    int DefaultColWidth(int col) const;
    bool DefaultColHidden(int col) const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void BuildMenu();
    ActListCommands Commands();
    void SetupActListGrid();
    void LoadSettings();
    void Answer(const QString& tag);
    bool RowPassesFormatAndView(int row) const;
    void ApplyRowFilter(const std::function<bool(int row)>& shown);
    void ReapplyChoice();
    void DisableQualifierChoice();
    void HeaderClicked(int section);

    QString m_section;
    QString m_tag;
    bool m_savedSort = false;
    int m_showClass = 0, m_showGroup = 0, m_showFormat = 0;
    struct FindSettings;
    std::unique_ptr<FindSettings> m_find;
};

} // namespace mv
