#pragma once
// Copy Permissions: picks the user whose permissions the user editor copies onto the edited
// user. The choice is CopyFromUserCol (the user's first column; 0 when none was chosen).
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>

namespace mv {

long CopyFromUserCol();
void SetCopyFromUserCol(long col);

class frmCopyPermissions : public QDialog {
public:
    // Esc and Cancel: the window keeps its place for next time, as after OK.
    void reject() override;
    // Lists a copy of the user list (rows of name, description, disabled; row data = column).
    explicit frmCopyPermissions(const vb::FlexGrid& userList, QWidget* parent = nullptr);
    ~frmCopyPermissions() override;

    vb::FlexGrid* list = nullptr; // the model of flexCopyPermissions
    vb::FlexView* flexCopyPermissions = nullptr;
    std::array<QPushButton*, 4> cmdCopyPermissions{}; // 1 OK, 2 Cancel, 3 Help

    void Select();
    void Cancel();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_sortCol = -1;  // the column the last header click sorted by
    int m_sortOrder = 0; // and its order
};

} // namespace mv
