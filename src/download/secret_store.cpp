/*
 * Keeps secrets by key, either in a map or in the desktop's store through QtKeychain. The keychain
 * methods each build a job, let RunJob wait for it and turn its error into a Result with ResultOf.
 * OFXSecretStore hands out the one installed store and makes a keychain store when there is none.
 */
#include "download/secret_store.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace mv {

SecretStore::Result MemorySecretStore::Read(const QString& key, QString& secret) {
    if (!available) return Result::Unavailable;
    const auto it = secrets.find(key);
    if (it == secrets.end()) return Result::NotFound;
    secret = it->second;
    return Result::Ok;
}

SecretStore::Result MemorySecretStore::Write(const QString& key, const QString& secret) {
    if (!available) return Result::Unavailable;
    secrets[key] = secret;
    return Result::Ok;
}

SecretStore::Result MemorySecretStore::Remove(const QString& key) {
    if (!available) return Result::Unavailable;
    secrets.erase(key);
    return Result::Ok;
}

namespace {

// Runs a job to its end; false when the time-out passed first. A job that has not ended is
// left to delete itself when it does (the store may still be working on it).
template <typename J> bool RunJob(std::unique_ptr<J>& owned, std::chrono::milliseconds timeout) {
    QKeychain::Job& job = *owned;
    // The caller reads the error and text after the job has ended, so the job must not delete
    // itself then.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    bool done = false;
    QEventLoop loop;
    // With loop as the context, the connection ends with it: a job finishing after the time-out
    // cannot reach done or loop, which are gone.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    job.start();
    // A job may finish inside start(); a quit before exec() is lost, and the loop would then run
    // for the whole time-out.
    if (!done) {
        guard.start(timeout);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!done) {
        // Ownership passes to the job itself, so owned is null after a false return and callers
        // must not touch it.
        job.setAutoDelete(true);
        (void)owned.release();
    }
    return done;
}

SecretStore::Result ResultOf(const QKeychain::Job& job) {
    switch (job.error()) {
    case QKeychain::NoError:
        return SecretStore::Result::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Result::NotFound;
    // A refused access counts as no store at all, not as a failure.
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return SecretStore::Result::Unavailable;
    default:
        return SecretStore::Result::Failed;
    }
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout) {}

SecretStore::Result KeychainSecretStore::Read(const QString& key, QString& secret) {
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    job->setKey(key);
    if (!RunJob(job, m_timeout)) return Result::Unavailable;
    const Result r = ResultOf(*job);
    // Only Ok writes to secret; otherwise the caller's text stays as it was.
    if (r == Result::Ok) secret = job->textData();
    return r;
}

SecretStore::Result KeychainSecretStore::Write(const QString& key, const QString& secret) {
    auto job = std::make_unique<QKeychain::WritePasswordJob>(m_service);
    job->setKey(key);
    job->setTextData(secret);
    if (!RunJob(job, m_timeout)) return Result::Unavailable;
    return ResultOf(*job);
}

SecretStore::Result KeychainSecretStore::Remove(const QString& key) {
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    job->setKey(key);
    if (!RunJob(job, m_timeout)) return Result::Unavailable;
    const Result r = ResultOf(*job);
    // A missing entry is already the result wanted, as with the map's erase.
    return r == Result::NotFound ? Result::Ok : r;
}

namespace {
std::unique_ptr<SecretStore>& Installed() {
    static std::unique_ptr<SecretStore> store;
    return store;
}
} // namespace

SecretStore& OFXSecretStore() {
    auto& s = Installed();
    if (!s) s = std::make_unique<KeychainSecretStore>();
    return *s;
}

// The store held before is destroyed here, so a reference from OFXSecretStore must not be kept
// across this call.
void SetOFXSecretStore(std::unique_ptr<SecretStore> store) {
    Installed() = std::move(store);
}

} // namespace mv
