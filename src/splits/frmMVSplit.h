#pragma once
// The Split Transaction dialog: divides the active review row into up to nine lines of
// amount and quantity that together must equal the row's; OK writes the lines into the
// review grid (line 1 rewrites the row, each further line is a copy of it).
#include "platform/grid/spread_grid.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>

namespace mv {

class frmMVSplit : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog from the review grid's active row. A row of 0 or less shows "Not on a
    // valid row to split" and leaves Loaded() false.
    explicit frmMVSplit(QWidget* parent = nullptr);
    ~frmMVSplit() override;

    vb::SpreadGrid* grdSplit = nullptr;
    vb::SpreadView* grdSplitView = nullptr;
    std::array<QPushButton*, 8> cmdMVSplit{}; // 1 to 7
    QLabel* lblBooked = nullptr;              // what the books hold of the row already

    bool Loaded() const { return m_loaded; }
    bool Changed() const { return m_changed; }

    // Cell access (column 1 amount, 2 quantity; rows 1 to 9 lines, 10 Total, 11 Transaction,
    // 12 Remaining).
    QString GetSplitText(int col, int row) const;
    double GetSplitValue(int col, int row);
    void SetSplitText(int col, int row, const QString& text);
    bool SplitLineEmpty(int line) const;

    void RecalcSplitTotals();
    void SplitCalcAmount();
    void SplitCalcQty();
    void SplitRemainder();
    // "" when balanced, else the message.
    QString CheckSplitBalance();
    void ApplySplit();
    void WriteSplitRows();
    void SplitOK();
    bool ConfirmSplitExit();
    void SplitCancel();
    void SplitHelp();
    void ClickButton(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutSplitGrid();
    void FillSplitGrid();
    bool HandleDialogKey(int key, int shift);
    void OnGridKeyDown(int& key, int shift);

    // The review row's amount and quantity less what the books hold of its statement
    // transaction already: what the lines share out.
    double RestAmount();
    double RestQty();

    bool m_loaded = false;
    bool m_changed = false;
    // What the books hold of the row already, in the row's signs; and whether the lines add up
    // to the whole row instead of the rest.
    double m_bookedAmount = 0, m_bookedQty = 0;
    bool m_splitsWhole = false;
    bool m_closing = false;
    bool m_filling = false;
};

// Opens the dialog on the active review row (amount and quantity, when given, go into line
// 1) and shows it modally.
void ShowSplitWindow(const QString& amount, const QString& qty);
// The dialog while it is shown (tests).
frmMVSplit* ShownSplitWindow();

// The engine's split hooks: the range, and the two split windows.
void InstallSplitHooks();

} // namespace mv
