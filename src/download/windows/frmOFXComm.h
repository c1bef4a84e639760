#pragma once
// The Signon window: signs on to a broker's OFX server, downloads the statement of one or
// more account ids into a file the user confirms, lists the broker's account numbers and
// opens the password change. Two frames share one place: the read-only sign-on data with
// the date range and Retrieve, and the setup of user name, password and account ids.
#include "download/signon_settings.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace net {
class HttpSession;
}

namespace mv {

class frmOFXComm : public QDialog {
public:
    explicit frmOFXComm(QWidget* parent = nullptr);
    ~frmOFXComm() override;

    QLabel* lblBroker = nullptr;
    QFrame* fraSignonData = nullptr;
    QGroupBox* fraSignon = nullptr;
    QFrame* fraSignonSetup = nullptr;
    QGroupBox* fraUser = nullptr;
    std::array<QLabel*, 8> lblOFXComm{};     // 0, 6, 7 in the data view; 1-5 beside the boxes
    std::array<QLabel*, 4> lblSignon{};      // 1 user name, 2 password stars, 3 account ids
    std::array<QPushButton*, 10> cmdOFXComm{}; // 1-9
    // The one-line boxes: 1 user name, 2 password, 4 Date From, 5 Date To. The account-number
    // box (index 3, objectName "txtOFXComm_3") holds several lines: txtOFXComm3.
    std::array<QLineEdit*, 6> txtOFXComm{};
    QPlainTextEdit* txtOFXComm3 = nullptr;
    std::array<QCheckBox*, 3> chkOFXComm{}; // 1 Remember User Name, 2 Remember Password
    QPlainTextEdit* txtOutput = nullptr;
    // The HTTP client of every exchange of this window and of the Change Password window.
    net::HttpSession& HttpClient1();

    void ToggleSignonFrames(bool showData);
    bool ValidateSignonFields(bool showMessages);
    void AcceptSignonSetup();
    void RetrieveOFX();
    void ListOFXAcctNumbers();
    void ShowChangePassword();
    // The Save dialog for the proposed file; "" when cancelled.
    QString AskOFXSaveFile(const QString& proposed);
    QString PathfromFileName(const QString& path) const;

    // The window's boxes as the sign-on settings see them, and back.
    SignonForm FormFromBoxes() const;
    void BoxesFromForm(const SignonForm& form);

    // Makes the HTTP client of each new window (tests hand in one that trusts their server
    // and never waits for real); unset, the OFX client of the program.
    using ClientFactory = std::function<std::unique_ptr<net::HttpSession>()>;
    static void SetClientFactory(ClientFactory factory);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override; // every way of closing unloads the window once

private:
    void Build();
    void Load();
    void Unload();
    void OnButton(int index);
    void Help();
    void ShowProgressLine(const QString& line);
    QLabel* LabelOf(QWidget* box) const;
    QGroupBox* FrameOf(QWidget* box) const;
    void SetFocusFirstEmpty();

    std::unique_ptr<net::HttpSession> m_http;
    SignonMemory m_memory;
    QString m_brokerAcctNo;
    bool m_activated = false;
    bool m_unloaded = false;
};

} // namespace mv
