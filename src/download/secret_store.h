#pragma once
// Where the one secret the program remembers, the OFX password, is kept: the desktop's
// secret store (Secret Service through QtKeychain), never a settings file. Tests install an
// in-memory store.
#include <QString>

#include <chrono>
#include <map>
#include <memory>

namespace mv {

class SecretStore {
public:
    enum class Result { Ok, NotFound, Unavailable, Failed };
    virtual ~SecretStore() = default;
    virtual Result Read(const QString& key, QString& secret) = 0;
    virtual Result Write(const QString& key, const QString& secret) = 0;
    // Removing a key that is not there is Ok.
    virtual Result Remove(const QString& key) = 0;
};

// Secrets in memory; `available` false makes it answer like a desktop without a store.
class MemorySecretStore : public SecretStore {
public:
    Result Read(const QString& key, QString& secret) override;
    Result Write(const QString& key, const QString& secret) override;
    Result Remove(const QString& key) override;

    bool available = true;
    std::map<QString, QString> secrets;
};

// The desktop's secret store under one service name. Each call waits (running a local
// event loop) until the store answers or the time-out passes; a missing store or one that
// does not answer is Unavailable. Never falls back to a file.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Maravel OFX"),
                                 std::chrono::milliseconds timeout = std::chrono::seconds(20));
    Result Read(const QString& key, QString& secret) override;
    Result Write(const QString& key, const QString& secret) override;
    Result Remove(const QString& key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};

// The store the sign-on settings use (a KeychainSecretStore unless another is installed).
SecretStore& OFXSecretStore();
// Installs a store (nullptr restores the keychain one).
void SetOFXSecretStore(std::unique_ptr<SecretStore> store);

} // namespace mv
