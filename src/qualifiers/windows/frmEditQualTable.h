#pragma once
// The Edit Qualifier Table window: the qualifier tables of the current entity, one table per
// column of grdQualifiers (its name in the header row) and one row per table in grdTables.
// It works on a copy of the entity's qualifier-table file, written only by Save; Save also
// sets the filter again from the table in use.
#include "platform/files/shared_file.h"
#include "platform/grid/flex_grid.h"
#include "qualifiers/qual_table_file.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>
#include <QString>

#include <array>

namespace mv {

class frmEditQualTable : public QDialog {
    Q_OBJECT
public:
    explicit frmEditQualTable(QWidget* parent = nullptr);
    ~frmEditQualTable() override;

    std::array<QLabel*, 2> lblEditQualTable{};
    vb::FlexGrid* grdTables = nullptr;
    vb::FlexView* grdTablesView = nullptr;
    vb::FlexGrid* grdQualifiers = nullptr;
    vb::FlexView* grdQualifiersView = nullptr;
    vb::FlexGrid* grdQualHidden = nullptr;
    std::array<QPushButton*, 17> cmdEditQualTable{};
    QFrame* fraEditQualTable = nullptr;
    QMenu* mnuQualifiers = nullptr;
    QMenu* mnuTables = nullptr;
    QMenu* mnuPrint = nullptr;
    QAction* mnuFindNext = nullptr;
    QAction* mnuRename = nullptr;
    QAction* mnuViewFile = nullptr;
    QAction* mnuViewFileLine = nullptr;
    std::array<QAction*, 17> mnuCommand{}; // the entries that run a button's command
    std::array<QAction*, 4> mnuPrintItem{}; // 0 table list, 1 current table, 2 all tables, 3 screen
    std::array<QAction*, 4> mnuQualPrint{}; // the print entries of the grids' menus (0 in mnuTables)

    QString QualFileOwner;
    QString QualFilePath;
    bool TablesChanged = false;
    bool ShowAllTables = false;

    // Table operations.
    void ShowQualTable(int t);
    int AddQualTable(const QString& name);
    void AskTableName(const QString& prompt, const QString& title, QString& name, long helpContext);
    int FindQualTable(const QString& name) const;
    bool QualTableExists(const QString& name) const { return FindQualTable(name) >= 0; }
    bool QualifierInTable(const QString& text, int t) const;
    int CountTableQualifiers(int t) const;
    QString JoinTableQualifiers(int t) const;
    void SetTablesChanged(bool changed);
    void UpdateTableCommands();
    void UpdatePrintCommands();
    void UpdateQualifierCommands();
    int CurrentTable() const;

    // Commands (button index as in cmdEditQualTable).
    void ClickButton(int index);
    void NewQualTable();
    void DeleteQualTable();
    void RenameQualTable();
    void CopyQualTable();
    void ImportQualTables();
    void AddQualifierCmd();
    void InsertQualifier(const QString& text);
    void RemoveQualifier();
    void EditQualifier();
    void MoveQualifierUp();
    void MoveQualifierDown();
    void SortTableQualifiers();
    // True when written (or the user chose to go on); the unsaved mark stays after a failure.
    bool SaveQualTables();
    void UpdateAcctQualifierFromTable();
    // 1 Find, 2 Replace, 3 Find Next.
    void RunQualSearch(int mode, const QString& title);
    void PasteQualifier();
    void PrintTableList();
    void PrintCurrentTable();
    void PrintAllTables();
    void ShowPrintMenu();
    void ToggleShowAllTables();
    // Ends an in-place edit of either grid.
    void FinishEditing();
    // Makes the grids' current cells the views'.
    void SyncViews();
    // The window's key-down handling (classic key code and shift); true when it took the key.
    bool HandleKeyDown(int key, int shift);

    // The search state of the editor, kept for the run.
    static void ResetSearchState();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    void BuildMenus();
    void LoadQualTables();
    // Fills the grids with the tables of the file.
    void ShowQualTableRows(const QualTableRows& rows);
    void TableRowChanged(int oldRow, int newRow);
    void PaintCurrentCell(int oldRow, int oldCol, int newRow, int newCol);
    // Moves the current row of the qualifier grid off a hidden row onto a qualifier shown.
    void KeepCurrentRowVisible();
    // The current qualifier cell is below the header and shown (row and column).
    bool CurrentCellShown() const;
    bool ButtonAccelKey(int key);
    QString m_oldName;
    QString m_oldText;
    QString m_formKey;
    bool m_closing = false;
    // The file as this window read it (or last saved it): Save carries only this window's
    // edits onto a file another copy of the program wrote since.
    QualTableRows m_readRows;
    files::FileStamp m_readStamp;
};

// Shows the editor modally.
void ShowEditQualTable(QWidget* parent = nullptr);

} // namespace mv
