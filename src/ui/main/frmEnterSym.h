#pragma once
// The Enter Symbol window: type a security symbol or pick one from the symbol file SYM2.PRN.
// The answer is the tag of cmdSym[1]: "OK" or "Cancel".
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>
#include <functional>

namespace mv {

class frmEnterSym : public QDialog {
public:
    explicit frmEnterSym(QWidget* parent = nullptr);
    ~frmEnterSym() override;

    QLabel* lblSym = nullptr;
    QComboBox* cboSym = nullptr;
    QScrollBar* vsbSym = nullptr;
    std::array<QPushButton*, 4> cmdSym{}; // 0 List, 1 OK, 2 Cancel, 3 Help

    // Moves the scroll bar to the combo box's selection (selects the whole text when it is
    // there already).
    void SetVsbfromCbo(QScrollBar* vsb, QComboBox* cbo);
    // The combo box's list index, -1 when its text is no entry of the list.
    int VsbValuefromcbo(QComboBox* cbo);
    // Fills the list from the symbol file once per dialog.
    void LoadListOnce();
    bool ListLoaded() const { return m_listLoaded; }

    // Opens help for a topic (the program sets it; unset does nothing).
    static void SetHelpHandler(std::function<void(const QString& topic)> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Answer(const QString& tag);
    void Help();
    bool m_listLoaded = false;
    bool m_syncing = false;
};

// Fills the combo box with the symbol file's entries (it sorts them).
void LoadSymbolCombo(QComboBox* cbo);
// Shows the dialog on the symbol: true and the dialog's text on OK; false and the symbol
// unchanged otherwise.
bool EnterSym(QString& symbol);

} // namespace mv
