#pragma once
// The Chart of Accounts Selection window: the chart as a tree beside the Account Properties
// grid, read-only, where the user marks the chart rows a caller asked for (one category in
// single-select mode, any rows otherwise). The marks start from the selection state and go
// back into it only through Close (File, Close, Ctrl+W or the toolbar's Close button).
#include "accounts/chartwin/ChartWindowBase.h"

namespace mv {

class frmCOASel : public ChartWindowBase {
    Q_OBJECT
public:
    explicit frmCOASel(QWidget* parent = nullptr);
    ~frmCOASel() override;

    QAction* mnuEditSelect = nullptr;
    QAction* mnuPUEditSelect = nullptr;
    QAction* mnuPUPropSelect = nullptr;
    QAction* mnuPUPropUnselect = nullptr;
    QMenu* PopupTreeMenu() const { return mnuPUCOA; }
    QMenu* PopupGridMenu() const { return mnuPUProp; }

    // The marks.
    bool IsNodeSelected(int index) const;
    void ToggleNodeSelection(QTreeWidgetItem* node);
    void UnselectOtherNodes(QTreeWidgetItem* node);
    void SetSubtreeSelection(QTreeWidgetItem* node, bool state);
    void SetNodeSelection(QTreeWidgetItem* node, bool state);
    void SelectGridRows(bool state);
    void SelectGridRowNode(const QString& name, long row, bool state);
    // Prepares the grid's shortcut menu (Select and Unselect by the active row's mark).
    void PrepareGridPopupMenu();
    // Collects the marks into the selection state and closes the window.
    void CloseCOASel();

protected:
    bool SingleSelectMode() const override;
    void NodeAdded(QTreeWidgetItem* node, qint32 position) override;
    bool ForceRowShown(qint32 position) const override;
    void OnNodeClick(QTreeWidgetItem* node) override;
    void TreeKeyDown(int& keyCode, int shift) override;
    void ShowGridPopupMenu() override;
    void CloseCommand() override { CloseCOASel(); }

private:
    void BuildMenus();
    QTreeWidgetItem* NodeOfGridRow(long row);
};

// Shows the window modally and returns when it has gone.
void ShowCOASel(QWidget* parent = nullptr);
// The whole protocol for a caller that wants one category: single-select mode, the preset
// code marked, the window shown; the chosen code (the preset when the user closed the window
// another way) and the category's name come back.
qint32 ChooseChartCategory(qint32 presetCode, QString& chosenName, QWidget* parent = nullptr);

} // namespace mv
