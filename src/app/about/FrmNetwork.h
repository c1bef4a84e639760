#pragma once
// The update server's HTTP layer: one request and its whole reply (GetData), the network
// test (TestNetwork) and the "Network Connection Test" dialog that reports it. The window is
// made hidden on first use and stays so; the update window uses its operations unseen.
//
// Every exchange goes over HTTPS (certificate and host name verified) to the host given as
// "host" or "host:port"; a request body is sent form-encoded.
#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace net {
class HttpSession;
}

namespace mv {

class FrmNetwork : public QDialog {
public:
    explicit FrmNetwork(QWidget* parent = nullptr);
    ~FrmNetwork() override;

    QLabel* Label1 = nullptr;
    QLabel* Image1 = nullptr;
    std::array<QPushButton*, 2> cmdNet{}; // 0 OK, 1 Help
    net::HttpSession& HttpClient1();

    // The reply text, or "error: Unable to contact server " and the client's code.
    QString GetData(const QString& hostName, const QString& script, const QString& param, const QString& method);
    bool TestNetwork(const QString& hostName);
    void CancelRequest();
    void TestNetworkBox(const QString& hostName);
    void NetworkTest(const QString& hostName);

    // Time-outs of the two operations.
    static constexpr int kDataTimeoutSeconds = 5;
    static constexpr int kTestTimeoutSeconds = 3;

    // Makes the client (tests hand in one that trusts their server and never waits for
    // real); unset, a client with the system's certificate authorities.
    using ClientFactory = std::function<std::unique_ptr<net::HttpSession>()>;
    static void SetClientFactory(ClientFactory factory);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetHost(const QString& hostName);
    std::unique_ptr<net::HttpSession> m_http;
    QString m_host;
};

// The window, made hidden on first use; and its removal (tests).
FrmNetwork& NetworkForm();
void UnloadNetworkForm();

} // namespace mv
