#pragma once
// The Select Qualifier Table window: the entity's qualifier tables, one row each (name,
// joined qualifiers, entity), read from the qualifier-table file. OK hands the chosen table
// back; Edit opens the qualifier-table editor and reads the file again afterwards. It keeps
// its position, column widths and sorts in QMWIN.INI under "Select Qualifier Table".
#include "platform/grid/flex_grid.h"
#include "shell/ini_settings.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>

namespace mv {

class frmQualTableList : public QDialog {
    Q_OBJECT
public:
    explicit frmQualTableList(QWidget* parent = nullptr);
    ~frmQualTableList() override;

    vb::FlexGrid* flexTableList = nullptr;
    vb::FlexView* flexTableListView = nullptr;
    vb::FlexGrid* grdQualHidden = nullptr;
    std::array<QPushButton*, 6> cmdListBox{}; // 1 OK, 2 Cancel, 3 Help, 4 Menu, 5 Edit
    QMenu* mnuPopup = nullptr;
    QMenu* mnuSort = nullptr;
    std::array<QAction*, 3> mnuSortCol{};
    QMenu* mnuHide = nullptr;
    std::array<QAction*, 3> mnuHideCol{};
    QAction* mnuHideReset = nullptr;
    QAction* mnuPrintList = nullptr;
    QAction* mnuPrintScreen = nullptr;

    QString OwnerName;
    QString FilePath;
    // The outcome marker (the tag of the OK button): "", "True" (Cancel) or "1" (OK).
    QString Outcome;

    void LoadQualTableList();
    int FindQualTableRow(const QString& name) const;
    void SortQualTableList();
    void AcceptQualTable();
    void ClickButton(int index);
    void SortMenu(int col);
    void HideMenu(int col);
    void ResetColumns();
    void PrintList();
    void ShowPopup(const QPoint& globalPos);
    void SaveSettings();
    void ShowCurrentRow();

    static constexpr int kDefaultWidths[3] = {2700, 2000, 2600};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void HeaderClicked(int col);
    bool HandleKeyDown(int key, int shift);
    // The column widths and sorts as the close writes them; what the window showed of them.
    mv::SettingsImage SettingsImage() const;
    mv::ShownSettings m_shown;
    bool m_sortPending = false;
    bool m_activated = false;
};

// Shows the window: on a choice the table's name and its joined qualifiers; when nothing is
// chosen the name becomes "" and the list stays as it was.
void SelectQualTable(QString& tableName, QString& qualifierList, QWidget* parent = nullptr);

} // namespace mv
