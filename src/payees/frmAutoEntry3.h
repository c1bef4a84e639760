#pragma once
// The Automatic Entries window: the automatic-entry lines of one payee in a grid of 100
// rows, with the account and action combo boxes floating over the active row. RunAutoEntries
// fills it from the caller's lines and hands them back for a result of 1 or more.
#include "payees/auto_entry_lines.h"
#include "shell/ini_settings.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>
#include <functional>

namespace mv {

class frmAutoEntry3 : public QDialog {
public:
    explicit frmAutoEntry3(QWidget* parent = nullptr);
    ~frmAutoEntry3() override;

    std::array<QLabel*, 4> lblAutoEntry{};
    QTableWidget* grdAutoEntry = nullptr;
    QComboBox* cboAccount = nullptr;
    QComboBox* cboAction = nullptr;
    QFrame* fraCmd = nullptr;
    std::array<QPushButton*, 14> cmdAutoEntry{}; // 1..13 (0 unused)
    QMenu* mnuPopUp = nullptr;
    QAction* mnuPUInsertRow = nullptr;
    QAction* mnuPUDeleteRow = nullptr;

    // Fills the labels and the 100 rows from the working lines (the opening routine).
    void Fill(const AutoEntryLines& lines);
    const AutoEntryLines& Lines() const { return m_lines; }
    // The result code in cmdAutoEntry(1)'s tag.
    int ResultCode() const;
    bool Changed() const { return m_changed; }
    bool MayChange() const { return m_mayChange; }
    int ActiveRow() const; // 1..100
    // Rows with an action (the filled rows).
    int FilledRows() const;
    int VisibleRows() const;

    // Commands (also reached by the buttons and keys).
    void OKStep(int code);
    void CancelCmd();
    void CopyToCmd();
    void NullCmd();
    void InsertRow();
    void DeleteRow();
    void ListCmd();
    void GotoCell(int row, int col);
    // The position and column widths go to QMWIN.INI.
    void SaveSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The column widths as SaveSettings writes them; what the window showed of them.
    mv::SettingsImage SettingsImage() const;
    mv::ShownSettings m_shown;
    // The last column fills what the window leaves: its width follows the window's size, which
    // is no width its user chose, so it keeps the value shown at the load.
    QString m_lastColumnShown;
    void ApplyRights();
    void RenumberRows();
    // The grid after a line was inserted or deleted at row: moveRows moves its rows, row
    // emptied is cleared, the rows are numbered again and row and col are current.
    void ShowShiftedRows(int row, int col, int emptied, const std::function<void()>& moveRows);
    void SetResult(int code);
    void ShowRow(int line);
    void ShowLineAccount(int line);
    void ShowActionCaption(int line);
    void RefreshLineValue(int line);
    QString ValueShownFor(int line);
    // The value the user or the line gave the line's cell; empty where the action works it out.
    QString LineValue(int line);
    bool MayDropValue(const QString& value, bool memo, int code);
    void PutLineValue(int line, const QString& value);
    bool TypedInCell(int line) const;
    void MarkTyped(int line, bool typed);
    // A value typed on a line whose action keeps none: named in a box before it goes; false
    // (its cell made current) when the user keeps it.
    bool MayDropTypedValues();
    // The boxes over the active row, showing its cells; with `fill` false only placed (a resize
    // moves them, and what is being typed in them stays).
    void PlaceCombos(bool fill = true);
    void SetupRow(int row);
    // False when the account typed was not found: the box shows what it had again.
    bool TypedLineAccount();
    // The window's take step: an amount or memo in its cell's editor is the cell's, an account
    // or action in the line's boxes is the line's; false when one was refused (its box said so).
    bool TakeTyped();
    // False when the code typed was refused: the box shows the line's action again.
    bool TypedLineAction();
    bool SetLineAction(int line, int code);
    void ListLineAccount();
    void ListLineAction();
    bool CheckChgDepCell(int line);
    void ClearLinesFrom(int index);
    bool SavePrompt();
    void TakeColumn4();
    // The line's amount or memo cell as its action reads it.
    void TakeLineValue(int line);
    // A line with an amount or memo and no action: its box, its cell made current; 0 when none.
    int TellValueWithoutAction();
    bool WindowKey(QKeyEvent* event);
    QString CellText(int row, int col) const;
    void SetCellText(int row, int col, const QString& text);
    QString Col3Of(qint16 action) const;

    AutoEntryLines m_lines;
    QString m_charge, m_deposit;
    bool m_changed = false;
    bool m_filling = false;
    bool m_mayChange = true;
    bool m_dropping = false;
    bool m_resetAtShow = true;
    QString m_accountText, m_actionText;
    QString m_fnKey;
    int m_setupRow = 0;
};

// The opening routine: fills the window for CurPay from the lines, shows it modally and,
// for a result of 1 or more (and the right to change automatic entries), hands them back.
void RunAutoEntries(qint16& md, PayAEAccounts& accounts, PayAEActions& actions, PayAEAmounts& amounts,
                    PayAEMemos& memos, QString& title, qint16& result);
// A test or the gallery sees the window before it is shown modally.
void SetAutoEntryWindowObserver(std::function<void(frmAutoEntry3&)> observer);
// Installs the window behind the payee maintenance.
void InstallAutoEntryWindow();

} // namespace mv
