/*
 * Settles which user this process acts for and words a recorded writer's name for a message box.
 * The identity is the signed-on name when one is set, else the account name of the effective user
 * id, else "uid <n>". WhoWrote compares a writer with that identity, and the other wordings are
 * built on its result, so sign-on has to be set before a box is worded, or the user's own writes
 * are attributed to somebody else.
 */
#include "platform/files/writers.h"

#include <mutex>
#include <optional>
#include <utility>

#include <pwd.h>
#include <unistd.h>


namespace files {

namespace {
QString& AccountForTests() {
    static QString name;
    return name;
}
} // namespace

void SetAccountNameForTests(const QString& name) {
    AccountForTests() = name;
}

QString AccountName() {
    if (!AccountForTests().isEmpty()) return AccountForTests();
    const uid_t uid = ::geteuid();
    // The account database is read once per user id: every settings write names its writer.
    static std::mutex known;
    // Holds the last answer together with its user id, so a changed effective id causes a new
    // lookup. An id without an account entry is kept as an empty name, while a failed lookup
    // returns before this is filled and is tried again at the next call.
    static std::optional<std::pair<uid_t, QString>> last;
    const std::lock_guard<std::mutex> hold(known);
    if (last && last->first == uid) return last->second;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, and then 16384 bytes are used.
    QByteArray buffer(size > 0 ? size : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), size_t(buffer.size()), &found) != 0) return QString();
    last.emplace(uid, found ? QString::fromLocal8Bit(found->pw_name) : QString());
    return last->second;
}

QString AccountNameOrId() {
    const QString name = AccountName();
    return name.isEmpty() ? QStringLiteral("uid %1").arg(::geteuid()) : name;
}


namespace {
QString& SignedOn() {
    static QString name;
    return name;
}
} // namespace

void SetSignedOnUser(const QString& user) {
    SignedOn() = user.trimmed();
}

QString ThisUser() {
    return SignedOn().isEmpty() ? AccountNameOrId() : SignedOn();
}

bool ThisUserKnown() {
    return !SignedOn().isEmpty() || !AccountName().isEmpty();
}

QString WhoWrote(const QString& writer, Unknown unknown) {
    const QString who = writer.trimmed();
    if (who.isEmpty())
        return unknown == Unknown::Copy   ? QStringLiteral("another copy of the program")
               : unknown == Unknown::User ? QStringLiteral("another user")
                                          : QStringLiteral("another user or program");
    // User names are compared as the system compares them: exactly.
    if (who == ThisUser()) return QStringLiteral("your other window");
    // An account without a name on this machine is named by its id.
    if (who.startsWith(QLatin1String("uid "))) return QStringLiteral("the account ") + who;
    return QStringLiteral("user ") + who;
}

QString WhoWroteAtStart(const QString& writer, Unknown unknown) {
    QString words = WhoWrote(writer, unknown);
    if (!words.isEmpty()) words[0] = words[0].toUpper();
    return words;
}

QString ByWhom(const QString& writer, Unknown unknown) {
    const QString who = WhoWrote(writer, unknown);
    // WhoWrote puts "user " before a name, so even a user called "yourself" becomes "user
    // yourself" and takes "by"; only "your other window" takes "in".
    return (who.startsWith(QLatin1String("your")) ? QStringLiteral("in ") : QStringLiteral("by ")) + who;
}

QString ByWhom(const QStringList& writers, Unknown unknown) {
    QStringList users;
    bool mine = false, nobody = false;
    for (const QString& w : writers) {
        const QString who = w.trimmed();
        if (who.isEmpty())
            nobody = true;
        else if (who == ThisUser())
            mine = true;
        else if (!users.contains(who))
            users << who;
    }
    QStringList parts;
    if (users.size() == 1) parts << ByWhom(users.first(), unknown);
    if (users.size() > 1) parts << QStringLiteral("by users ") + users.join(QStringLiteral(" and "));
    if (mine) parts << ByWhom(ThisUser(), unknown);
    // An empty list of writers is worded like one unknown writer, so the result is never empty.
    if (nobody || parts.isEmpty()) parts << ByWhom(QString(), unknown);
    return parts.join(QStringLiteral(" and "));
}

} // namespace files
