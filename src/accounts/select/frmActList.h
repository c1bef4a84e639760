#pragma once
// The Select Account window: a modal grid of accounts (flexActList) with OK, Cancel, Help,
// Menu, Qualifier... and Symbol... The driver (act_list) fills the grid, shows the window and
// reads its answer from the tag of the OK button: "1" OK, "True" Cancel, "-1" Qualifier,
// "-2" Symbol, "-3" Refresh, empty when closed otherwise. The window keeps its position,
// columns, Include Sold and View choice in QMWIN.INI, in the section of the list's title.
// The symbol test and filter of its grid are here too (the driver filters a new pass with them).
#include "accounts/select/act_list_dialog.h"
#include "platform/grid/flex_grid.h"
#include "ui/toolkit/window_fwd.h"

#include <functional>

namespace mv {

constexpr int kActListGridCols = 16;

class frmActList : public ActListDialog {
    Q_OBJECT
public:
    // Loads the window: the settings section is the stored list title (ActBoxCaption).
    explicit frmActList(QWidget* parent = nullptr);
    ~frmActList() override;

    // The settings section the window was loaded with.
    QString Section() const { return m_section; }
    // Writes the settings (the unload).
    void SaveActListSettings();
    void ShowCurrentRow() override;

    // Commands (also reached from the menu, the buttons and the keys).
    void ClickButton(int index) override;
    void ShowOnlyClass(int k) override;
    void ShowClassGroup(int g) override;
    void ShowFormatGroup(int f) override;
    void ShowAllClasses() override;
    void ToggleIncludeSold() override;
    void SortByColumn(int col) override;
    void ApplyColSort();
    void HideColumn(int col) override;
    void ResetColumns() override;
    // Widens the symbol and format columns, where they still have their design width, to the
    // widest text they hold, so that a CUSIP or a long format name shows whole.
    void FitTextColumns();
    void ShowAllColumns() override;
    void ExportList() override;
    // A default width and hidden mark of a column for the loaded section.
    int DefaultColWidth(int col) const;
    bool DefaultColHidden(int col) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    ActListCommands Commands() override;

private:
    void BuildControls();
    void BuildMenu();
    void SetupActListGrid();
    void LoadSettings();
    // The columns as the close writes them.
    mv::SettingsImage ColumnsImage() const;
    bool RowPassesFormatAndView(int row) const;
    void ApplyRowFilter(const std::function<bool(int row)>& shown);
    void ReapplyChoice();
    void HeaderClicked(int section);

    bool m_savedSort = false;
};

// Whether a row of an included format holds the symbol (word list or bracketed pattern).
bool ActListHasSymbol(const vb::FlexGrid& grid, const QString& symbol, bool includeSold);
// Hides the rows whose Sym/id cell does not match the pattern (when usePattern), and those the
// format or the view leave out.
void FilterActList(vb::FlexGrid& grid, const QString& pattern, bool usePattern, bool includeSold);

} // namespace mv
