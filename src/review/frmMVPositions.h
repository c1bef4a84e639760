#pragma once
// The Positions window: the positions and security details of the statement file open in
// the main window, one row per position, read from the file each time the window loads.
// Modeless; copy, save as text or workbook, export, print.
#include "ui/toolkit/window_fwd.h"

#include <QMainWindow>

namespace mv {

class frmMVPositions : public QMainWindow {
public:
    explicit frmMVPositions(QWidget* parent = nullptr);
    ~frmMVPositions() override;

    vb::FlexView* flexMVPositions = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuSaveAs = nullptr;
    QAction* mnuSaveAsXLS = nullptr;
    QAction* mnuExporttoExcel = nullptr;
    QAction* mnuFilePrint = nullptr;
    QAction* mnuPrintSetup = nullptr;
    QAction* mnuFileClose = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuEditCopy = nullptr;
    QAction* mnuEditCopyAll = nullptr;
    QMenu* mnuHelpmenu = nullptr;
    QAction* mnuHelp = nullptr;

    // The Save As dialog: the chosen file, "" on Cancel.
    QString GetOutputFileName(const QString& filter, const QString& defaultExt, const QString& previous,
                              const QString& title, int helpContext);
    void SavePositionsAs(const QString& defaultExt, const QString& filter, const QString& title);
    void PrintPositions();
    // The tooltip for a point of the grid's viewport (or of its header, header true).
    QString TipAt(const QPoint& pos, bool header) const;
    // Sorts by a column as a header click does (toggling the direction).
    void SortByColumn(int col);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load();
    // Widens the columns the view would cut (another font, other margins than the fill's).
    void FitColumnsToTheView();
    int m_sortCol = -1;
    bool m_sortDescending = false;
};

// Shows the window (loading and filling it first when it is not loaded) and brings it to
// the front.
void ShowPositions();
// Unloads the window when it is loaded, so the next showing reads the file again.
void UnloadPositions();
frmMVPositions* PositionsFormIfLoaded();
bool PositionsLoaded();
// The loader's unload hook (a new statement file is read on the next showing).
void InstallPositionsWindowHooks();

} // namespace mv
