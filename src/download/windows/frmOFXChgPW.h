#pragma once
// The Change Password window: changes the user's password (or PIN) on the broker's OFX
// server through the Signon window's HTTP client. A successful change sets the
// password-changed flag of the exchange, which the Signon window reads afterwards.
#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace net {
class HttpSession;
}

namespace mv {

class frmOFXChgPW : public QDialog {
public:
    frmOFXChgPW(net::HttpSession& http, QWidget* parent = nullptr);
    ~frmOFXChgPW() override;

    std::array<QLabel*, 2> lblBrokerid{};  // "Broker:" and the display name
    std::array<QLabel*, 2> lblUserName{};  // "User Name:" and the user name
    QGroupBox* fraChgFrom = nullptr;
    QGroupBox* fraChgTo = nullptr;
    std::array<QLabel*, 3> lblChgPW{};
    std::array<QLineEdit*, 3> txtChgPW{}; // 0 existing, 1 new, 2 re-entered
    std::array<QPushButton*, 3> cmdChgPw{}; // 0 OK, 1 Cancel, 2 Help

    void ConfirmPasswordChange();
    void SendPinChange(const QString& existing, const QString& newPassword);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    net::HttpSession& m_http;
    bool m_unloaded = false;
};

} // namespace mv
