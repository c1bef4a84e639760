#pragma once
// The Transaction Summary window: six title lines, the summary grid with its reconcile
// lines, OK, Help and Print. A code row (or the "Invalid" row) is regrouped by dragging it
// by its handle in the first column or with the popup's Move Row After; the subtotals follow.
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>
#include <memory>
#include <vector>

namespace mv {

class frmMVSum : public QDialog {
public:
    explicit frmMVSum(QWidget* parent = nullptr);
    ~frmMVSum() override;

    std::array<QLabel*, 7> lblRecTitle{}; // 1 to 6
    vb::FlexView* flexMVSum = nullptr;
    std::array<QPushButton*, 4> cmdMVSum{}; // 1 OK, 2 Help, 3 Print
    QMenu* mnuPU = nullptr;
    QAction* mnuPUCopy = nullptr;
    QAction* mnuPUCopyAll = nullptr;
    QAction* mnuPUTotal = nullptr;
    QAction* mnuPUCalculator = nullptr;
    QMenu* mnuPUMoveRowMenu = nullptr;
    QAction* mnuPUMoveRow = nullptr;
    std::vector<QAction*> mnuPURow; // element i is "Row i"; element 0 unused

    vb::FlexGrid& Grid() { return *m_grid; }

    // The popup's items as they are each time it opens (enabling and the row list).
    void PreparePopup();
    // Opens the popup at a screen position (not blocking).
    void ShowPopup(const QPoint& globalPos);
    // The Move Row After item i on the selected row.
    void MoveRowAfter(int item);
    // The item i of the Move Row After submenu, made when first needed.
    QAction* MoveRowItem(int item);
    // Prints the window's image without the buttons and without the grid's highlights.
    void PrintSummaryWindow();
    void UnboldSummaryButtons();
    // Grid row under a point of the grid view's viewport (-1 for none).
    int RowAt(const QPoint& viewportPos) const;
    // The row a drag started from (0 when none).
    int DragRow() const { return m_dragRow; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void Arrange();
    void Help();
    bool IsMovableRow(int row) const;
    void SyncSelection();
    std::unique_ptr<vb::FlexGrid> m_grid;
    int m_dragRow = 0;
    bool m_positionSaved = false;
};

} // namespace mv
