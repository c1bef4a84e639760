#pragma once
// The List of Global Addresses: every address of the shared address book, sorted by a
// column; Assign or Copy one to the current payee, see which payees use one, delete one no
// payee uses. Shown modally by ShowListAdr; its buttons only hide it.
#include "shell/ini_settings.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>
#include <QString>

#include <array>
#include <vector>

namespace mv {

class frmListAdr : public QDialog {
public:
    explicit frmListAdr(QWidget* parent = nullptr);
    ~frmListAdr() override;

    QTableWidget* flxListAdr = nullptr;
    std::array<QPushButton*, 5> cmdListAdr{}; // Assign, Copy, Close, Help, Refresh
    QMenu* mnuPopup = nullptr;
    QAction *mnuAssign = nullptr, *mnuCopy = nullptr, *mnuClose = nullptr, *mnuHelp = nullptr;
    QAction *mnuUsedbyPayee = nullptr, *mnuDelete = nullptr, *mnuRefresh = nullptr;
    QMenu* mnuSort = nullptr;
    std::vector<QAction*> mnuSortCol;
    QAction *mnuFind = nullptr, *mnuFindNext = nullptr;
    QAction *mnuColumnHide = nullptr, *mnuColumnUnhide = nullptr, *mnuPrintList = nullptr, *mnuPrintScreen = nullptr;

    // Fill by a column; keep: use the remembered sort (opening, Refresh), else a user's sort.
    void ListAdrFill(int column, bool keep);
    void ListAdrSelectCurrent();
    int ListAdrRowOfAdrNo(qint32 addressNo) const; // 1-based data row, 0 none
    void ListAdrUsedBy(qint32 addressNo, const QString& name);
    void DeleteCurrent();
    // Find... (next false) and Find Next over the shown cells, from the row after the current.
    void ListAdrFind(bool next);
    void PrintList();
    void UsedByCurrent();
    // The current data row (1-based; 0 the header row).
    int CurrentRow() const;
    void SetCurrentRow(int row);
    QString CellText(int row, int col) const;
    int SortColumn() const { return m_sortCol; }
    int SortOrder() const { return m_sortOrder; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // F1, the context-menu key and Ctrl+Alt+P, from the list and the buttons alike.
    bool WindowKey(QKeyEvent* e);
    void Finish(const QString& word);
    void ApplyRights();
    void SaveLayout();
    void ReadSort();
    // The column widths and sorts as SaveLayout writes them; what the window showed of them.
    mv::SettingsImage LayoutImage() const;
    mv::ShownSettings m_shown;
    int m_sortCol = 0;
    int m_sortOrder = 0;
    std::vector<int> m_colSort;
    QString m_findText;
    bool m_findCase = false;
    bool m_findWhole = false;
};

// The list's state: the result word and the address number of its current row.
void SetListAdrResult(const QString& word);
void SetListAdrNo(qint32 addressNo);
qint32 GetListAdrNo();
// Opens the list on an address; result word "ASSIGN", "COPY", "CLOSE" or "CANCEL", the row
// chosen (for ASSIGN and COPY) and the address number.
void ShowListAdr(QString& word, int& row, qint32& addressNo);
// The loaded list window (created on first use), whose chosen row the caller reads.
frmListAdr& ListAdrWindow();
void UnloadListAdrWindow();

} // namespace mv
