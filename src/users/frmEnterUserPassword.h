#pragma once
// Create Admin Password: the password the administrator ("ADMIN") receives when a new
// user-profile store is built, typed twice.
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>
#include <optional>

namespace mv {

class frmEnterUserPassword : public QDialog {
public:
    // Esc and Cancel: the window keeps its place for next time, as after OK.
    void reject() override;
    explicit frmEnterUserPassword(QWidget* parent = nullptr);
    ~frmEnterUserPassword() override;

    std::array<QLabel*, 3> lblPassword{};      // 1 password, 2 verify
    std::array<QLineEdit*, 3> txtPassword{};   // 1 password, 2 verify
    std::array<QPushButton*, 4> cmdPassword{}; // 1 OK, 2 Cancel, 3 Help

    // Checks the entries; on success hands the password over and hides. True when handed over.
    bool OK();
    bool HandedOver() const { return m_handedOver; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_focusText;
    bool m_handedOver = false;
};

// Shows the dialog modally: the password on OK, nullopt on Cancel (nothing handed over).
std::optional<QString> AskAdminPassword();

} // namespace mv
