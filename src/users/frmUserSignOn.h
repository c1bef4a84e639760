#pragma once
// The sign-on window: the user name and password asked at start when the command line names
// no user and user profiles exist.
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>

namespace mv {

class frmUserSignOn : public QDialog {
public:
    explicit frmUserSignOn(QWidget* parent = nullptr);
    ~frmUserSignOn() override;

    std::array<QLabel*, 3> lblSignOn{};      // 1 user name, 2 password
    std::array<QLineEdit*, 3> txtSignOn{};   // 1 user name, 2 password
    std::array<QPushButton*, 3> cmdSignOn{}; // 1 OK, 2 Cancel

protected:
    void closeEvent(QCloseEvent* event) override;
};

// Shows the window modally with the name typed before (after a refused try): true with the
// entries on OK, false on Cancel or the close box.
bool AskUserSignOn(QString& userName, QString& password);

} // namespace mv
