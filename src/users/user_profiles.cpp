#include "users/user_profiles.h"
#include "users/store_trust.h"

#include "platform/files/folder_share.h"
#include "platform/files/process_lock.h"
#include "platform/files/shared_file.h"
#include "platform/files/writers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/files.h"
#include "shell/folders.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <array>
#include <functional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>

#include <map>

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

namespace mv {

namespace {

constexpr int kFirstUserCol = 3;
constexpr int kRootRow = 4;
const QString kHashTag = QStringLiteral("pbkdf2-sha256");
constexpr int kHashIterations = 120000;

struct StoreState {
    vb::FlexGrid grid;
    bool loaded = false;
    bool loadFailed = false; // the last load failed: checks deny until it loads
    bool inUse = false;      // a user signed on to this store (so it must not be rebuilt)
    bool createdThisRun = false; // this run made the store: its user is the administrator
    QString adminPassword;
    QString curUserName;
    long curUserCol = 0;
    long editUserCol = 0;
    AskAdminPasswordHook askAdminPassword;
    // The store file as this copy last read or wrote it: a save compares the file with it and
    // carries only this copy's edits onto a file another copy wrote meanwhile.
    QByteArray readBytes;
    files::FileStamp readStamp;
    bool creatingWhereNone = false; // a new store is being saved where the load found none
};

StoreState& S() {
    static StoreState state;
    return state;
}

// "Error: 75 <what went wrong>" CRLF context CRLF path, in the Abort/Retry/Ignore box.
TrapOutcome FileTrap(const QString& context, const QString& path, const std::function<QString()>& step) {
    QString error;
    return RunTrapped(
        [&] {
            error = step();
            return error.isEmpty() ? 0 : 75;
        },
        [&](int number) {
            return QStringLiteral("Error:") + vb::Str(number) + QLatin1Char(' ') + error + kCrLf + context + kCrLf +
                   path;
        });
}

bool IsHeading(const vb::FlexGrid& g, int row) {
    return row >= 0 && row < g.Rows() && g.IsSubtotal(row);
}

// A function number as the checks read it: leading blanks skipped, reading stops at the first
// character that cannot continue a number; no number reads as 0.
long FunctionNumberOf(const QString& text) {
    return long(vb::Val(text));
}

void SetCheck(vb::FlexGrid& g, int row, int col, int state) {
    if (col < g.Cols() && row < g.Rows()) g.SetCellChecked(row, col, state);
}

// PBKDF2-HMAC-SHA256 of the password in capitals. OpenSSL's keeps the keyed hash's state between
// rounds and uses the processor's SHA instructions: the same key as Qt's QPasswordDigestor in a
// quarter of the time, and each sign-on and each new store pays for all 120,000 rounds.
QByteArray Pbkdf2(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray text = password.toUpper().toUtf8();
    QByteArray key(32, '\0');
    if (PKCS5_PBKDF2_HMAC(text.constData(), int(text.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        return QByteArray(); // never equal to a stored key of 32 bytes
    return key;
}

bool ConstantTimeEqual(const QByteArray& a, const QByteArray& b) {
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

// ---- files

QString UserProfileIniPath() {
    return QDir(ProgramDir()).filePath(QStringLiteral("Userprofile.ini"));
}
QString UserProfileDatPath() {
    return QDir(ProgramDir()).filePath(QStringLiteral("qmu2.dat"));
}
QString UserProfileBakPath() {
    return QDir(ProgramDir()).filePath(QStringLiteral("qmu2.bak"));
}

bool UserProfileExists() {
    // A link in the store's place is a store too (one the load refuses), never "no profiles".
    const QFileInfo info(UserProfileDatPath());
    return info.exists() || info.isSymLink();
}

// ---- passwords

QString HashUserPassword(const QString& password) {
    if (password.isEmpty()) return QString();
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                         reinterpret_cast<quint32*>(salt.data() + salt.size()));
    return kHashTag + QLatin1Char('$') + QString::number(kHashIterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(Pbkdf2(password, salt, kHashIterations).toBase64());
}

bool IsHashedPassword(const QString& stored) {
    return stored.startsWith(kHashTag + QLatin1Char('$'));
}

bool StoredPasswordMatches(const QString& stored, const QString& typed) {
    // A password kept in the clear is anybody's to write: never compared.
    if (stored.isEmpty() || typed.isEmpty() || !IsHashedPassword(stored)) return false;
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10000000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray want = QByteArray::fromBase64(parts[3].toLatin1());
    return ConstantTimeEqual(Pbkdf2(typed, salt, iterations), want);
}

// ---- the store in memory

vb::FlexGrid& PermissionGrid() {
    EnsureUserProfilesLoaded();
    return S().grid;
}

bool UserProfilesLoaded() {
    return S().loaded;
}

bool EnsureUserProfilesLoaded() {
    // After a failed load the checks deny without asking again on every check.
    if (!S().loaded && !S().loadFailed) LoadUserProfiles();
    return S().loaded;
}

void UnloadUserProfiles() {
    S().grid.SetRows(0);
    S().grid.SetCols(0);
    S().loaded = false;
    S().loadFailed = false;
}

void SetAdminPassword(const QString& password) {
    S().adminPassword = password;
}

void SetAskAdminPasswordHook(AskAdminPasswordHook hook) {
    S().askAdminPassword = std::move(hook);
}

void LoadUserProfiles() {
    LoadUserProfilesFrom(UserProfileDatPath());
}

namespace {

// Display settings the file does not keep.
void ApplyStoreDisplay(vb::FlexGrid& g) {
    for (int r = 0; r < g.Rows(); ++r)
        for (int c = 0; c < g.Cols(); ++c) g.SetCellFontBold(r, c, false);
    if (!IsTestMode() && g.Cols() > 2) g.SetColHidden(2, true);
}

// A store holds at least its header rows, the root and one user's block.
bool IsStoreShape(const vb::FlexGrid& g) {
    return g.Rows() > kRootRow && g.Cols() >= kFirstUserCol + 5 && (g.Cols() - kFirstUserCol) % 5 == 0;
}

long FindUserColIn(const vb::FlexGrid& g, const QString& name) {
    for (int c = kFirstUserCol; c + 4 < g.Cols(); c += 5)
        if (g.TextMatrix(1, c).compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// After a load: each user's block remembers the name it was read under (its key when this
// copy's edits are carried onto the file), and the signed-on user is found again by name.
void TakeLoadedStore(StoreState& s) {
    ApplyStoreDisplay(s.grid);
    for (int c = kFirstUserCol; c < s.grid.Cols(); ++c)
        s.grid.SetColKey(c, (c - kFirstUserCol) % 5 == 0 ? s.grid.TextMatrix(1, c) : QString());
    if (!s.curUserName.isEmpty() && s.curUserCol > 0) {
        const long col = FindUserColIn(s.grid, s.curUserName);
        s.curUserCol = col > 0 ? col : -1;
    }
}

bool CreateStore(bool whereNone);

// Which file cannot be read, why, and who can set it right.
QString StoreUnreadableText(const QString& path) {
    QString why = files::UnreachableReason(path);
    if (why.isEmpty()) why = QStringLiteral("The system does not let this account read it.");
    QString owner;
    if (const QFileInfo info(path); !info.owner().isEmpty()) owner = info.owner();
    return QStringLiteral("The user profile file") + kCrLf + path + kCrLf +
           QStringLiteral("cannot be read by this account (%1), so nobody can sign on with it here.")
               .arg(files::AccountNameOrId()) +
           kCrLf + kCrLf + why + kCrLf + kCrLf +
           (owner.isEmpty() ? QStringLiteral("An administrator") : owner + QStringLiteral(" or an administrator")) +
           QStringLiteral(" must share it with this account: in the household's folder, give the folder and the "
                          "file the household's group, with read and write for the group (the program keeps "
                          "it so once its owner signs on again).");
}

void RemoveUserBlock(vb::FlexGrid& g, long c) {
    const int cols = g.Cols();
    for (int a = int(c); a <= cols - 6; ++a) {
        for (int r = 0; r <= 3; ++r) g.SetTextMatrix(r, a, g.TextMatrix(r, a + 5));
        for (int r = 3; r < g.Rows(); ++r) g.SetCellChecked(r, a, g.CellChecked(r, a + 5));
        g.SetColData(a, g.ColData(a + 5));
        g.SetColHidden(a, g.ColHidden(a + 5));
        g.SetColWidth(a, g.ColWidth(a + 5));
        g.SetColKey(a, g.ColKey(a + 5));
    }
    g.SetCols(cols - 5);
}

// A store another account could have written is not used at all: no sign-on, no checks off.
bool RefuseUntrustedStore(const QString& path) {
    vb::MsgBox(QStringLiteral("The user profile file") + kCrLf + path + kCrLf + QStringLiteral("cannot be trusted.") +
                   kCrLf + kCrLf + UntrustedUserFileReason(path),
               vb::vbOKOnly | vb::vbCritical);
    S().loaded = false;
    S().loadFailed = true;
    return false;
}

} // namespace

bool LoadUserProfilesFrom(const QString& path) {
    StoreState& s = S();
    // A store in a folder this account cannot enter is not a missing one: nothing is made.
    if (!QFileInfo::exists(path) && !files::UnreachableReason(path).isEmpty()) {
        vb::MsgBox(StoreUnreadableText(path), vb::vbOKOnly | vb::vbCritical);
        s.loaded = false;
        s.loadFailed = true;
        return false;
    }
    // A link in the store's place is never taken for a missing store.
    if (QFileInfo(path).isSymLink()) return RefuseUntrustedStore(path);
    if (!QFileInfo::exists(path)) {
        // A store this run signed on to has gone: rebuilding it would let anybody in with the
        // administrator's new password, so nothing is made and nobody is let in.
        if (s.inUse) {
            vb::MsgBox(QStringLiteral("The user profile file") + kCrLf + path + kCrLf +
                           QStringLiteral("is missing.") + kCrLf + kCrLf +
                           QStringLiteral("Permission is not allowed until it is restored."),
                       vb::vbOKOnly | vb::vbCritical);
            s.loaded = false;
            s.loadFailed = true;
            return false;
        }
        return CreateStore(true);
    }
    // The store is its owner's only, and the household's in a household folder (every member
    // signs on against it); never anybody's. An account that cannot read it is told which file
    // and why, not that its name is unknown.
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK, AT_EACCESS) != 0) {
        vb::MsgBox(StoreUnreadableText(path), vb::vbOKOnly | vb::vbCritical);
        s.loaded = false;
        s.loadFailed = true;
        return false;
    }
    if (!UntrustedUserFileReason(path).isEmpty()) return RefuseUntrustedStore(path);
    bool ok = false;
    FileTrap(QStringLiteral("Loading user profile data from file:"), path, [&]() -> QString {
        const files::FileRead read = files::ReadSharedFile(path);
        if (!read.ok) return read.error;
        if (read.content.isEmpty()) return QStringLiteral("The file is empty.");
        vb::FlexGrid loaded;
        if (!loaded.LoadGridBytes(read.content, vb::flexFileAll)) return loaded.LastError();
        if (!IsStoreShape(loaded)) return QStringLiteral("The file is not a user profile store.");
        s.grid.SetRows(0);
        s.grid.SetCols(0);
        if (!s.grid.LoadGridBytes(read.content, vb::flexFileAll)) return s.grid.LastError();
        s.readBytes = read.content;
        s.readStamp = read.stamp;
        ok = true;
        return QString();
    });
    // A store made owner-only by an earlier version opens to the household when its owner loads it.
    if (ok) files::KeepToOwnerAndHousehold(path);
    s.loaded = ok;
    s.loadFailed = !ok;
    if (ok) TakeLoadedStore(s);
    return ok;
}

bool UserHasPassword(const vb::FlexGrid& grid, long col) {
    return col >= 0 && col < grid.Cols() && !grid.ColData(int(col)).toString().isEmpty();
}

namespace {

// The rows of a store named by their texts (heading, function name, number, level) and, for
// the same texts twice, their order: a row keeps its key wherever the other rows are.
QStringList RowKeys(const vb::FlexGrid& g) {
    QStringList keys;
    std::map<QString, int> seen;
    for (int r = 0; r < g.Rows(); ++r) {
        const QString texts = r < kRootRow ? QStringLiteral("#%1").arg(r)
                                           : g.TextMatrix(r, 0) + QChar(31) + g.TextMatrix(r, 1) + QChar(31) +
                                                 g.TextMatrix(r, 2) + QChar(31) + QString::number(g.RowOutlineLevel(r));
        keys << texts + QChar(31) + QString::number(seen[texts]++);
    }
    return keys;
}

// One value of a user's record: its name, description, password, disabled box, or one box.
struct UserField {
    QString label; // for the message: what changed
    QString key;   // the field's name, or the row key of a box
    int offset = 0;
};

QString FieldValue(const vb::FlexGrid& g, const QStringList& rowKeys, long col, const UserField& f) {
    if (col < 0) return QStringLiteral("<none>");
    if (f.key == QLatin1String("name")) return g.TextMatrix(1, int(col));
    if (f.key == QLatin1String("description")) return g.TextMatrix(2, int(col));
    if (f.key == QLatin1String("password")) return g.ColData(int(col)).toString();
    const qsizetype r = rowKeys.indexOf(f.key);
    if (r < 0) return QStringLiteral("<no row>");
    return QString::number(g.CellChecked(int(r), int(col) + f.offset));
}

void SetFieldValue(vb::FlexGrid& g, const QStringList& rowKeys, long col, const UserField& f, const QString& v) {
    if (f.key == QLatin1String("name"))
        g.SetTextMatrix(1, int(col), v);
    else if (f.key == QLatin1String("description"))
        g.SetTextMatrix(2, int(col), v);
    else if (f.key == QLatin1String("password"))
        g.SetColData(int(col), v);
    else if (const qsizetype r = rowKeys.indexOf(f.key); r >= 0)
        g.SetCellChecked(int(r), int(col) + f.offset, v.toInt());
}

// Every field of a user in a store: the record, then each box of rows 3 and up.
std::vector<UserField> UserFields(const vb::FlexGrid& g, const QStringList& rowKeys) {
    std::vector<UserField> fields{{QStringLiteral("name"), QStringLiteral("name"), 0},
                                  {QStringLiteral("description"), QStringLiteral("description"), 0},
                                  {QStringLiteral("password"), QStringLiteral("password"), 0}};
    static const char* const kBoxes[] = {"View", "Add", "Change", "Delete", "All"};
    for (int r = 3; r < g.Rows(); ++r) {
        for (int i = 0; i < 5; ++i) {
            if (r == 3 && i > 0) break;
            const QString label = r == 3 ? QStringLiteral("Disabled")
                                         : QStringLiteral("%1 of %2").arg(QLatin1String(kBoxes[i]),
                                                                        g.TextMatrix(r, 1).trimmed());
            fields.push_back({label, rowKeys[r], i});
        }
    }
    return fields;
}

void AppendUserBlock(vb::FlexGrid& to, const QStringList& toKeys, const vb::FlexGrid& from,
                     const QStringList& fromKeys, long fromCol) {
    const int n = to.Cols();
    to.SetCols(n + 5);
    SetUserColumnHeaders(to, n);
    for (int i = 0; i < 5; ++i) to.SetColWidth(n + i, from.ColWidth(int(fromCol) + i));
    for (const UserField& f : UserFields(from, fromKeys))
        SetFieldValue(to, toKeys, n, f, FieldValue(from, fromKeys, fromCol, f));
}

// A user as the store's lock file records the last writer of the user's block.
QString UserPart(const QString& name) {
    return QStringLiteral("User\t") + name.trimmed().toUpper();
}

// A field's value as a box shows it: a password never, a box checked or not.
QString FieldText(const UserField& f, const QString& value) {
    if (f.key == QLatin1String("password")) return QString();
    if (f.key == QLatin1String("name") || f.key == QLatin1String("description"))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value == QString::number(vb::flexChecked) ? QStringLiteral("checked") : QStringLiteral("not checked");
}

// The users (as parts: UserPart) whose block differs between two stores.
QStringList UsersChanged(const vb::FlexGrid& before, const vb::FlexGrid& after) {
    const QStringList beforeKeys = RowKeys(before), afterKeys = RowKeys(after);
    QStringList names;
    for (const vb::FlexGrid* g : {&before, &after})
        for (int c = kFirstUserCol; c + 4 < g->Cols(); c += 5)
            if (!names.contains(UserPart(g->TextMatrix(1, c)))) names << UserPart(g->TextMatrix(1, c));
    QStringList changed;
    for (const QString& part : names) {
        const QString name = part.section(QLatin1Char('\t'), 1);
        const long b = FindUserColIn(before, name), a = FindUserColIn(after, name);
        bool differs = b < 0 || a < 0 || beforeKeys != afterKeys;
        for (const UserField& f : UserFields(after, afterKeys))
            differs = differs || FieldValue(before, beforeKeys, b, f) != FieldValue(after, afterKeys, a, f);
        if (differs) changed << part;
    }
    return changed;
}

// Carries this copy's edits (what `mine` holds that differs from `read`, the store as this
// copy read it) onto `now`, the store another copy has written since. Users are named by the
// name they were read under; a field this copy did not change keeps what the other copy
// wrote, so a user it added, deleted or disabled stays so. Where both changed one field of a
// user differently, nothing is written and the conflicts are returned, each naming
// the writer of its user (writerOf).
QStringList MergeStoreEdits(const vb::FlexGrid& read, const vb::FlexGrid& mine, vb::FlexGrid& now,
                            const std::function<QString(const QString&)>& writerOf) {
    QStringList conflicts;
    const QStringList readKeys = RowKeys(read);
    const QStringList mineKeys = RowKeys(mine);
    const QStringList nowKeys = RowKeys(now);
    if (mineKeys != readKeys || ProfileVersion(mine) != ProfileVersion(read)) {
        conflicts << QStringLiteral("The permissions of this window were updated to a new list of functions.");
        return conflicts;
    }
    QStringList kept; // the users this copy still has, by the name they were read under
    for (int m = kFirstUserCol; m + 4 < mine.Cols(); m += 5) {
        const QString origin = mine.ColKey(m);
        const QString name = mine.TextMatrix(1, m);
        if (origin.isEmpty()) {
            if (FindUserColIn(now, name) > 0)
                conflicts << name + QStringLiteral(": ") + files::WhoWrote(writerOf(name)) +
                                 QStringLiteral(" added a user of this name.");
            else
                AppendUserBlock(now, nowKeys, mine, mineKeys, m);
            continue;
        }
        kept << origin;
        const long r = FindUserColIn(read, origin);
        const long n = FindUserColIn(now, origin);
        std::vector<UserField> changed;
        for (const UserField& f : UserFields(mine, mineKeys))
            if (FieldValue(mine, mineKeys, m, f) != FieldValue(read, readKeys, r, f)) changed.push_back(f);
        if (changed.empty()) continue;
        if (n < 0) {
            conflicts << origin + QStringLiteral(": deleted ") + files::ByWhom(writerOf(origin)) + QLatin1Char('.');
            continue;
        }
        if (name.compare(origin, Qt::CaseInsensitive) != 0 && FindUserColIn(now, name) > 0)
            conflicts << name + QStringLiteral(": ") + files::WhoWrote(writerOf(name)) +
                             QStringLiteral(" added a user of this name.");
        for (const UserField& f : changed) {
            const QString theirs = FieldValue(now, nowKeys, n, f);
            const QString ours = FieldValue(mine, mineKeys, m, f);
            if (theirs != FieldValue(read, readKeys, r, f) && theirs != ours) {
                // The value kept and the one dropped, so that the user can give it again.
                const QString values = f.key == QLatin1String("password")
                                           ? QString()
                                           : QStringLiteral(": stored now ") + FieldText(f, theirs) +
                                                 QStringLiteral(", yours ") + FieldText(f, ours) +
                                                 QStringLiteral(" (not saved)");
                conflicts << origin + QStringLiteral(": ") + f.label + QStringLiteral(" changed ") +
                                 files::ByWhom(writerOf(origin)) + values + QLatin1Char('.');
            } else {
                SetFieldValue(now, nowKeys, n, f, ours);
            }
        }
    }
    // Users this copy deleted: gone from the file too, unless another copy changed them since.
    for (int r = kFirstUserCol; r + 4 < read.Cols(); r += 5) {
        const QString name = read.TextMatrix(1, r);
        if (kept.contains(name)) continue;
        const long n = FindUserColIn(now, name);
        if (n < 0) continue;
        bool changedThere = false;
        for (const UserField& f : UserFields(read, readKeys))
            changedThere = changedThere || FieldValue(now, nowKeys, n, f) != FieldValue(read, readKeys, r, f);
        if (changedThere)
            conflicts << name + QStringLiteral(": changed ") + files::ByWhom(writerOf(name)) +
                             QStringLiteral(", so it was not deleted.");
        else
            RemoveUserBlock(now, n);
    }
    if (conflicts.isEmpty()) SetHeadingChecks(now, kFirstUserCol, now.Cols() - 1);
    return conflicts;
}

// Whether `mine` holds any edit of the store as it was read: a user added, deleted, renamed or
// with another field, a password not yet hashed, or another list of functions.
bool StoreEdited(const vb::FlexGrid& read, const vb::FlexGrid& mine) {
    const QStringList readKeys = RowKeys(read);
    const QStringList mineKeys = RowKeys(mine);
    if (mineKeys != readKeys || ProfileVersion(mine) != ProfileVersion(read)) return true;
    int users = 0;
    for (int m = kFirstUserCol; m + 4 < mine.Cols(); m += 5, ++users) {
        const long r = mine.ColKey(m).isEmpty() ? -1 : FindUserColIn(read, mine.ColKey(m));
        if (r < 0) return true;
        for (const UserField& f : UserFields(mine, mineKeys))
            if (FieldValue(mine, mineKeys, m, f) != FieldValue(read, readKeys, r, f)) return true;
    }
    int readUsers = 0;
    for (int r = kFirstUserCol; r + 4 < read.Cols(); r += 5) ++readUsers;
    return users != readUsers;
}

QString ConflictText(const QStringList& conflicts, const QString& writer) {
    return files::WhoWroteAtStart(writer) +
           QStringLiteral(
               " saved the user profiles after this window read them, and changed what this window "
               "changed:") +
           kCrLf + kCrLf + conflicts.join(kCrLf) + kCrLf + kCrLf +
           QStringLiteral(
               "Nothing was saved. Cancel, open Manage User Profiles again to see the user profiles "
               "as they are now, and make the changes there.");
}

} // namespace

bool SaveUserProfiles() {
    StoreState& s = S();
    vb::FlexGrid& g = s.grid;
    if (g.Cols() <= kFirstUserCol) return false;
    if (!UserHasPassword(g, kFirstUserCol)) {
        vb::MsgBox(QStringLiteral("The user ") + g.TextMatrix(1, kFirstUserCol) +
                       QStringLiteral(" has no password.") + kCrLf + kCrLf +
                       QStringLiteral("Enter a password for this user before the user profiles are saved."),
                   vb::vbOKOnly | vb::vbExclamation);
        return false;
    }
    const QString path = UserProfileDatPath();
    // Rights and passwords change only through the administrator's account.
    if (const QString why = StoreWriterRefusal(path); !why.isEmpty()) {
        vb::MsgBox(why, vb::vbOKOnly | vb::vbExclamation, QStringLiteral("Manage User Profiles"));
        return false;
    }
    if (s.readStamp.exists) {
        // Nothing edited since the store was read: nothing is written, so no save of an
        // untouched window can undo what another copy saved meanwhile. The store in memory
        // follows the file as it now is, as after a save.
        vb::FlexGrid read;
        if (read.LoadGridBytes(s.readBytes, vb::flexFileAll) && !StoreEdited(read, g)) {
            const files::FileRead now = files::ReadSharedFile(path);
            vb::FlexGrid stored;
            if (now.ok && now.content != s.readBytes && stored.LoadGridBytes(now.content, vb::flexFileAll) &&
                IsStoreShape(stored)) {
                g.LoadGridBytes(now.content, vb::flexFileAll);
                s.readBytes = now.content;
                s.readStamp = now.stamp;
                TakeLoadedStore(s);
            }
            return true;
        }
    }
    bool saved = false;
    bool merged = false;
    QStringList conflicts;
    QString writer; // who saved the store since this copy read it
    QByteArray written;
    // Under the store's lock: the file as this copy read it takes the store whole; a file another
    // copy wrote since takes only this copy's edits.
    auto edit = [&](const files::FileRead& now, bool sameAsRead) -> files::SharedEdit {
        merged = !sameAsRead;
        conflicts.clear();
        if (!sameAsRead) writer = files::OtherWriterOf(path);
        if (sameAsRead) {
            if (!g.SaveGridBytes(written, vb::flexFileAll)) return files::SharedEdit::Refuse(g.LastError());
        } else {
            // A store another copy made while this one was being built is taken as it is.
            if (!s.readStamp.exists && s.creatingWhereNone) return files::SharedEdit::Refuse(QString());
            if (!s.readStamp.exists)
                conflicts << files::WhoWroteAtStart(writer) + QStringLiteral(" made the user profiles.");
            else if (!now.exists || now.content.isEmpty())
                conflicts << files::WhoWroteAtStart(writer) + QStringLiteral(" removed the user profiles.");
            if (!conflicts.isEmpty()) return files::SharedEdit::Refuse(QString());
            vb::FlexGrid read;
            vb::FlexGrid target;
            if (!read.LoadGridBytes(s.readBytes, vb::flexFileAll) ||
                !target.LoadGridBytes(now.content, vb::flexFileAll) || !IsStoreShape(target))
                return files::SharedEdit::Refuse(QStringLiteral("The file is not a user profile store."));
            // Each user met is named by the writer of that user's block since this copy read it.
            QStringList met;
            conflicts = MergeStoreEdits(read, g, target, [&](const QString& name) {
                met << UserPart(name);
                return UserWriterSinceRead(name);
            });
            writer = files::OtherPartsWriterSince(path, met, s.readStamp.at);
            if (!conflicts.isEmpty()) return files::SharedEdit::Refuse(QString());
            if (!target.SaveGridBytes(written, vb::flexFileAll)) return files::SharedEdit::Refuse(target.LastError());
        }
        files::SharedEdit change = files::SharedEdit::Write(written);
        // The users this write changes are recorded with its writer.
        vb::FlexGrid stored, writing;
        if (now.exists) stored.LoadGridBytes(now.content, vb::flexFileAll);
        if (writing.LoadGridBytes(written, vb::flexFileAll)) change.parts = UsersChanged(stored, writing);
        change.newFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // The household reads it; only its owner ever writes it.
        change.groupReadOnly = true;
        return change;
    };
    FileTrap(QStringLiteral("Saving User Profiles to file:"), path, [&]() -> QString {
        const files::SharedWriteResult result = files::UpdateSharedFile(path, s.readStamp, edit);
        if (!conflicts.isEmpty()) return QString();
        if (!result.ok()) return result.message;
        // The hashes are the owner's, and the household's in its folder: nobody else's.
        files::KeepToOwnerAndHousehold(path);
        s.readBytes = result.now.content;
        s.readStamp = result.now.stamp;
        saved = true;
        return QString();
    });
    if (!conflicts.isEmpty()) {
        vb::MsgBox(ConflictText(conflicts, writer), vb::vbOKOnly | vb::vbExclamation,
                   QStringLiteral("Manage User Profiles"));
        return false;
    }
    if (saved && merged) {
        // The window goes on with the store as it now is: this copy's edits and the other's.
        g.LoadGridBytes(written, vb::flexFileAll);
        TakeLoadedStore(s);
    } else if (saved) {
        for (int c = kFirstUserCol; c < g.Cols(); c += 5) g.SetColKey(c, g.TextMatrix(1, c));
    }
    return saved;
}

namespace {

// Builds and saves a new store. whereNone: the load found no store file, and a store another
// copy makes meanwhile is taken instead of written over.
bool CreateStore(bool whereNone) {
    StoreState& s = S();
    if (s.adminPassword.isEmpty() && s.askAdminPassword) {
        const auto typed = s.askAdminPassword();
        if (typed) s.adminPassword = *typed;
    }
    if (s.adminPassword.isEmpty()) {
        s.loaded = false;
        s.loadFailed = true;
        return false;
    }
    BuildPermissionGrid(s.grid);
    s.loaded = true;
    s.loadFailed = false;
    s.readBytes.clear();
    s.readStamp = whereNone ? files::StampOf({}, false) : files::FileStamp();
    s.creatingWhereNone = whereNone;
    const bool saved = SaveUserProfiles();
    s.creatingWhereNone = false;
    if (!saved) {
        UnloadUserProfiles();
        s.loadFailed = true;
        if (whereNone && UserProfileExists()) return LoadUserProfilesFrom(UserProfileDatPath());
        return false;
    }
    s.createdThisRun = true;
    return true;
}

} // namespace

bool CreateUserProfiles() {
    return CreateStore(false);
}

bool UserProfileCreatedThisRun() {
    return S().createdThisRun;
}

void SetUserColumnHeaders(vb::FlexGrid& g, int firstCol) {
    static const char* const kHeads[] = {"View", "Add", "Change", "Delete", "All"};
    for (int i = 0; i < 5; ++i) g.SetTextMatrix(0, firstCol + i, QString::fromLatin1(kHeads[i]));
}

void SetDefaultAdmin(vb::FlexGrid& g, int firstCol) {
    g.SetColData(firstCol, HashUserPassword(S().adminPassword));
    g.SetTextMatrix(1, firstCol, QStringLiteral("ADMIN"));
    g.SetTextMatrix(2, firstCol, QStringLiteral("Administrator"));
    g.SetCellChecked(3, firstCol, vb::flexUnchecked);
}

void LabelHeadingRows(vb::FlexGrid& g) {
    for (int r = 1; r < g.Rows(); ++r)
        if (IsHeading(g, r)) g.SetTextMatrix(r, 1, QStringLiteral("All ") + g.TextMatrix(r, 0));
}

int HeadingGroupEnd(const vb::FlexGrid& g, int headingRow) {
    const int last = g.Rows() - 1;
    if (headingRow == kRootRow) return last;
    const int level = g.RowOutlineLevel(headingRow);
    for (int r = headingRow + 1; r <= last; ++r)
        if (IsHeading(g, r) && g.RowOutlineLevel(r) <= level) return r - 1;
    return last;
}

int ParentHeading(const vb::FlexGrid& g, int row) {
    if (row <= kRootRow) return -1;
    const bool heading = IsHeading(g, row);
    const int level = heading ? g.RowOutlineLevel(row) : 1000;
    for (int r = row - 1; r >= kRootRow; --r)
        if (IsHeading(g, r) && g.RowOutlineLevel(r) < level) return r;
    return -1;
}

void SetHeadingCheckFromRows(vb::FlexGrid& g, int headingRow, int firstCol, int lastCol) {
    const int end = HeadingGroupEnd(g, headingRow);
    for (int c = firstCol; c <= lastCol; ++c) {
        bool anyUnchecked = false;
        for (int r = headingRow + 1; r <= end && !anyUnchecked; ++r)
            anyUnchecked = g.CellChecked(r, c) == vb::flexUnchecked;
        g.SetCellChecked(headingRow, c, anyUnchecked ? vb::flexUnchecked : vb::flexChecked);
    }
}

void SetHeadingChecks(vb::FlexGrid& g, int firstCol, int lastCol) {
    for (int r = 1; r < g.Rows(); ++r)
        if (IsHeading(g, r))
            for (int c = firstCol; c <= lastCol; ++c) g.SetCellChecked(r, c, vb::flexUnchecked);
    for (int r = g.Rows() - 1; r >= kRootRow; --r)
        if (IsHeading(g, r)) SetHeadingCheckFromRows(g, r, firstCol, lastCol);
}

void ReadPermissionCatalogue(const QString& path, vb::FlexGrid& g, const QString& rootName) {
    auto appendRow = [&g](const QString& c0, const QString& c1, const QString& c2) {
        const int r = g.Rows();
        g.SetRows(r + 1);
        g.SetTextMatrix(r, 0, c0);
        g.SetTextMatrix(r, 1, c1);
        g.SetTextMatrix(r, 2, c2);
        return r;
    };
    const int root = appendRow(rootName, QString(), QString());
    g.SetIsSubtotal(root, true);
    g.SetRowOutlineLevel(root, 0);
    g.SetCellFontBold(root, 0, false);

    const QString context = QStringLiteral("Adding Nodes to grid from file:");
    // "Error: 13 Type mismatch" CRLF context CRLF path: the run-time error and its own text.
    const auto message = [&](int number) {
        return QStringLiteral("Error:") + vb::Str(number) + QLatin1Char(' ') + vb::ErrorDescription(number) + kCrLf +
               context + kCrLf + path;
    };
    QStringList lines;
    const TrapOutcome opened = RunTrapped(
        [&] {
            // A catalogue others could have written would hand its rights to every new user.
            if (const QString why = UntrustedUserFileReason(path); !why.isEmpty()) {
                vb::MsgBox(why, vb::vbOKOnly | vb::vbCritical);
                return int(vb::errPermissionDenied);
            }
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                return QFileInfo::exists(path) ? int(vb::errPathFileAccess) : int(vb::errFileNotFound);
            QTextStream in(&f);
            in.setEncoding(QStringConverter::Latin1);
            lines.clear();
            while (!in.atEnd()) lines << in.readLine();
            return 0;
        },
        message);
    if (opened != TrapOutcome::Done) return;

    // Each line is one step: Retry reads the failed line again, Ignore goes on with the next
    // one, Abort stops with the rows read so far. A line adds its row only once it is read
    // whole, so a retried line never adds it twice.
    for (const QString& line : lines) {
        const TrapOutcome outcome = RunTrapped(
            [&]() -> int {
                const QChar first = line.isEmpty() ? QChar() : line[0];
                if (first == QLatin1Char('[') || first == QLatin1Char('{')) {
                    if (line == QLatin1String("[Last Updated]")) return 0;
                    const int level = first == QLatin1Char('[') ? 1 : 2;
                    const int eq = line.indexOf(QLatin1Char('='));
                    int r;
                    if (eq >= 0)
                        r = appendRow(line.mid(1, std::max(0, eq - 2)), QString(), line.mid(eq + 1));
                    else
                        r = appendRow(line.mid(1, std::max(0, int(line.size()) - 2)), QString(), QString());
                    g.SetIsSubtotal(r, true);
                    g.SetRowOutlineLevel(r, level);
                } else if (first == QLatin1Char(';')) {
                    return 0;
                } else if (line.left(7).compare(QLatin1String("Version"), Qt::CaseInsensitive) == 0) {
                    const int eq = line.indexOf(QLatin1Char('='));
                    SetProfileVersion(g, eq >= 0 ? line.mid(eq + 1).trimmed() : line.trimmed());
                } else if (line.contains(QLatin1Char('='))) {
                    const int eq = line.indexOf(QLatin1Char('='));
                    const QString name = line.left(eq);
                    const QString rest = line.mid(eq + 1);
                    const int comma = rest.indexOf(QLatin1Char(','));
                    const QString number = comma >= 0 ? rest.left(comma) : rest;
                    if (comma < 0) {
                        const int r = appendRow(QString(), name, number);
                        g.SetRowOutlineLevel(r, 3);
                        for (int c = 3; c <= 7; ++c) SetCheck(g, r, c, vb::flexChecked);
                        return 0;
                    }
                    const QStringList fields = rest.mid(comma + 1).split(QLatin1Char(','));
                    std::array<int, 5> values{};
                    const int n = std::min(int(fields.size()), 5);
                    for (int i = 0; i < n; ++i) {
                        bool ok = false;
                        values[size_t(i)] = fields[i].trimmed().toInt(&ok);
                        if (!ok) return int(vb::errTypeMismatch);
                    }
                    const int r = appendRow(QString(), name, number);
                    g.SetRowOutlineLevel(r, 3);
                    bool anyZero = false;
                    for (int i = 0; i < n; ++i) {
                        const int v = values[size_t(i)];
                        if (v == 0) anyZero = true;
                        if (v == -1) SetCheck(g, r, 3 + i, vb::flexNoCheckbox);
                        else if (v == 0) SetCheck(g, r, 3 + i, vb::flexUnchecked);
                        else if (v == 1) SetCheck(g, r, 3 + i, vb::flexChecked);
                    }
                    SetCheck(g, r, 7, anyZero ? vb::flexUnchecked : vb::flexChecked);
                } else if (!line.trimmed().isEmpty()) {
                    vb::MsgBox(QStringLiteral("Invalid") + kCrLf + line, vb::vbOKOnly);
                }
                return 0;
            },
            message);
        if (outcome == TrapOutcome::Aborted) return;
    }
}

void BuildPermissionGrid(vb::FlexGrid& g) {
    g.SetRedraw(false);
    g.SetRows(0);
    g.SetCols(8);
    g.SetFixedCols(3);
    g.SetRows(1);
    g.SetFixedRows(1);
    g.SetTextMatrix(0, 1, QStringLiteral("Function"));
    g.SetTextMatrix(0, 2, QStringLiteral("#"));
    g.SetColHidden(2, !IsTestMode());
    SetUserColumnHeaders(g, kFirstUserCol);
    g.SetRows(4);
    g.SetTextMatrix(1, 0, QStringLiteral("Version"));
    g.SetTextMatrix(1, 1, QStringLiteral("User Name"));
    g.SetTextMatrix(2, 1, QStringLiteral("Description"));
    g.SetTextMatrix(3, 1, QStringLiteral("Disabled"));
    for (int r = 1; r <= 3; ++r) g.SetRowHidden(r, true);
    ReadPermissionCatalogue(UserProfileIniPath(), g, QStringLiteral("Functions"));
    LabelHeadingRows(g);
    SetHeadingChecks(g, kFirstUserCol, kFirstUserCol + 4);
    SetDefaultAdmin(g, kFirstUserCol);
    g.AutoSize(0, g.Cols() - 1);
    g.SetColWidth(kFirstUserCol, g.ColWidth(kFirstUserCol + 1));
    g.SetRedraw(true);
}

bool RemoveUserProfiles() {
    const QString path = UserProfileDatPath();
    if (!QFileInfo::exists(path)) return false;
    bool removed = false;
    FileTrap(QStringLiteral("Deleting User Profile file:"), path, [&]() -> QString {
        const QString bak = UserProfileBakPath();
        if (QFileInfo::exists(bak) && !QFile::remove(bak)) return QStringLiteral("cannot remove the backup");
        if (!QFile::rename(path, bak)) return QStringLiteral("cannot rename the store");
        removed = true;
        return QString();
    });
    if (removed) {
        SetCurUser(QString(), 0);
        S().inUse = false;
        // A store that appears later (restored, or another run's) is not this run's own.
        S().createdThisRun = false;
    }
    return removed;
}

QString ProfileVersion(const vb::FlexGrid& g) {
    return g.Rows() > 2 ? g.TextMatrix(2, 0) : QString();
}

void SetProfileVersion(vb::FlexGrid& g, const QString& version) {
    if (g.Rows() <= 2) g.SetRows(3);
    g.SetTextMatrix(2, 0, version);
}

QString CatalogueVersion() {
    return GetIniDefault(QStringLiteral("Last Updated"), QStringLiteral("Version"), QString(), UserProfileIniPath());
}

// The update matches the new catalogue's rows to the store's by function number (headings by
// name and level), so a function that moved keeps every user's rights and a new function
// gets the first user's defaults, spread to the other users by their heading boxes.
bool MergeNewPermissions(vb::FlexGrid& t) {
    vb::FlexGrid& g = S().grid;
    if (t.Rows() <= kRootRow + 1) {
        vb::MsgBox(QStringLiteral("No function rows to update."), vb::vbOKOnly,
                   QStringLiteral("Update Manage User Profiles."));
        return false;
    }
    const int users = (g.Cols() - kFirstUserCol) / 5;
    std::map<long, int> byNumber;
    std::map<QString, int> headingByName, functionByName;
    for (int r = kRootRow + 1; r < g.Rows(); ++r) {
        if (IsHeading(g, r))
            headingByName.emplace(QString::number(g.RowOutlineLevel(r)) + QLatin1Char('|') + g.TextMatrix(r, 0), r);
        else {
            byNumber.emplace(FunctionNumberOf(g.TextMatrix(r, 2)), r);
            functionByName.emplace(g.TextMatrix(r, 1), r);
        }
    }
    vb::FlexGrid merged;
    merged.SetCols(g.Cols());
    merged.SetFixedCols(3);
    merged.SetRows(t.Rows());
    merged.SetFixedRows(1);
    for (int c = 0; c < g.Cols(); ++c) {
        merged.SetColData(c, g.ColData(c));
        merged.SetColWidth(c, g.ColWidth(c));
        merged.SetColHidden(c, g.ColHidden(c));
        for (int r = 0; r <= 3; ++r) merged.SetTextMatrix(r, c, g.TextMatrix(r, c));
        merged.SetCellChecked(3, c, g.CellChecked(3, c));
    }
    for (int r = 1; r <= 3; ++r) merged.SetRowHidden(r, g.RowHidden(r));
    for (int r = kRootRow; r < t.Rows(); ++r) {
        for (int c = 0; c <= 2; ++c) merged.SetTextMatrix(r, c, t.TextMatrix(r, c));
        merged.SetIsSubtotal(r, t.IsSubtotal(r));
        merged.SetRowOutlineLevel(r, t.RowOutlineLevel(r));
        int from = -1;
        if (r == kRootRow) {
            from = kRootRow;
        } else if (IsHeading(t, r)) {
            auto it = headingByName.find(QString::number(t.RowOutlineLevel(r)) + QLatin1Char('|') + t.TextMatrix(r, 0));
            if (it != headingByName.end()) from = it->second;
        } else {
            auto it = byNumber.find(FunctionNumberOf(t.TextMatrix(r, 2)));
            if (it != byNumber.end()) {
                from = it->second;
            } else if (auto byName = functionByName.find(t.TextMatrix(r, 1)); byName != functionByName.end()) {
                from = byName->second;
                vb::MsgBox(QStringLiteral("Menu No changed for ") + t.TextMatrix(r, 1) + kCrLf +
                               QStringLiteral("from ") + g.TextMatrix(from, 2) + kCrLf + QStringLiteral("to ") +
                               t.TextMatrix(r, 2),
                           vb::vbOKOnly | vb::vbCritical);
            }
        }
        for (int u = 0; u < users; ++u) {
            const int c0 = kFirstUserCol + 5 * u;
            for (int i = 0; i < 5; ++i) {
                const int tmpl = t.CellChecked(r, kFirstUserCol + i);
                int state;
                if (tmpl == vb::flexNoCheckbox)
                    state = vb::flexNoCheckbox;
                else if (from >= 0 && g.CellChecked(from, c0 + i) != vb::flexNoCheckbox)
                    state = g.CellChecked(from, c0 + i); // the user's own right is kept
                else if (u == 0 || tmpl != vb::flexChecked)
                    state = tmpl;
                else {
                    // A new right another user gets only when his heading above allows it.
                    const int parent = ParentHeading(t, r);
                    state = vb::flexUnchecked;
                    if (parent >= 0 && merged.CellChecked(parent, c0 + i) == vb::flexChecked) state = vb::flexChecked;
                }
                merged.SetCellChecked(r, c0 + i, state);
            }
        }
    }
    // Heading boxes follow their groups again.
    LabelHeadingRows(merged);
    for (int u = 0; u < users; ++u) {
        const int c0 = kFirstUserCol + 5 * u;
        for (int r = merged.Rows() - 1; r >= kRootRow; --r)
            if (IsHeading(merged, r)) SetHeadingCheckFromRows(merged, r, c0, c0 + 4);
    }
    SetProfileVersion(merged, CatalogueVersion());
    // Replace the store's content by the merged one.
    g.SetRedraw(false);
    g.SetRows(0);
    g.SetCols(merged.Cols());
    g.SetRows(merged.Rows());
    g.SetFixedRows(1);
    g.SetFixedCols(3);
    for (int c = 0; c < merged.Cols(); ++c) {
        g.SetColData(c, merged.ColData(c));
        g.SetColWidth(c, merged.ColWidth(c));
        g.SetColHidden(c, merged.ColHidden(c));
    }
    for (int r = 0; r < merged.Rows(); ++r) {
        g.SetIsSubtotal(r, merged.IsSubtotal(r));
        g.SetRowOutlineLevel(r, merged.RowOutlineLevel(r));
        g.SetRowHidden(r, merged.RowHidden(r));
        for (int c = 0; c < merged.Cols(); ++c) {
            g.SetTextMatrix(r, c, merged.TextMatrix(r, c));
            if (r >= 3) g.SetCellChecked(r, c, merged.CellChecked(r, c));
        }
    }
    g.SetRedraw(true);
    return true;
}

bool UpdateUserProfiles(vb::FlexGrid& work) {
    if (!EnsureUserProfilesLoaded()) return false;
    int error = 0;
    CopyFileErr(UserProfileDatPath(), UserProfileBakPath(), 0, error);
    if (error != 0) {
        const int answer = vb::MsgBox(ErrorNumberText(error) + kCrLf + QStringLiteral("Error while copying User Profile file:") +
                                          kCrLf + UserProfileDatPath() + kCrLf + QStringLiteral("to") + kCrLf +
                                          UserProfileBakPath() + kCrLf + kCrLf +
                                          QStringLiteral("Continue with Update without a backup?."),
                                      vb::vbYesNoCancel | vb::vbExclamation | vb::vbDefaultButton2);
        if (answer != vb::vbYes) return false;
    }
    const QString keep = S().adminPassword;
    BuildPermissionGrid(work);
    S().adminPassword = keep;
    return MergeNewPermissions(work);
}

// ---- the user record

QString UserNameofCol(long col) {
    const vb::FlexGrid& g = PermissionGrid();
    return col >= 0 && col < g.Cols() ? g.TextMatrix(1, int(col)) : QString();
}
QString UserPasswordofCol(long col) {
    const vb::FlexGrid& g = PermissionGrid();
    return col >= 0 && col < g.Cols() ? g.ColData(int(col)).toString() : QString();
}
QString UserDescriptionofCol(long col) {
    const vb::FlexGrid& g = PermissionGrid();
    return col >= 0 && col < g.Cols() ? g.TextMatrix(2, int(col)) : QString();
}
int UserDisabledofCol(long col) {
    const vb::FlexGrid& g = PermissionGrid();
    return col >= 0 && col < g.Cols() && g.Rows() > 3 ? g.CellChecked(3, int(col)) : vb::flexNoCheckbox;
}
void SetUserNameofCol(vb::FlexGrid& g, long col, const QString& name) {
    g.SetTextMatrix(1, int(col), name);
}
void SetUserPasswordofCol(vb::FlexGrid& g, long col, const QString& password) {
    g.SetColData(int(col), HashUserPassword(password));
}
void SetUserDescriptionofCol(vb::FlexGrid& g, long col, const QString& description) {
    g.SetTextMatrix(2, int(col), description);
}
void SetUserDisabledofCol(vb::FlexGrid& g, long col, int flag) {
    g.SetCellChecked(3, int(col), flag == 1 ? vb::flexChecked : vb::flexUnchecked);
}

bool UserPasswordMatches(long col, const QString& typed) {
    if (col < kFirstUserCol) return false;
    const QString stored = UserPasswordofCol(col);
    if (!stored.isEmpty() && !IsHashedPassword(stored)) {
        // Written in the clear, by anybody who could write the file: refused, never compared.
        vb::MsgBox(QStringLiteral("The password of the user ") + UserNameofCol(col) +
                       QStringLiteral(" is kept in a form this program does not accept.") + kCrLf + kCrLf +
                       QStringLiteral("The administrator must set it again."),
                   vb::vbOKOnly | vb::vbExclamation);
        return false;
    }
    return StoredPasswordMatches(stored, typed);
}

// ---- the signed-on user and the checks

void SetCurUser(const QString& name, long col) {
    S().curUserName = name;
    S().curUserCol = col;
    if (col > 0) S().inUse = true;
}
QString CurUserName() {
    return S().curUserName;
}
// A signed-on user who is no longer in the store has column -1, which every check denies.
long CurUserViewCol() {
    return S().curUserCol;
}
long CurUserAddCol() {
    return S().curUserCol > 0 ? S().curUserCol + 1 : (S().curUserCol < 0 ? -1 : 0);
}
long CurUserChangeCol() {
    return S().curUserCol > 0 ? S().curUserCol + 2 : (S().curUserCol < 0 ? -1 : 0);
}
long CurUserDeleteCol() {
    return S().curUserCol > 0 ? S().curUserCol + 3 : (S().curUserCol < 0 ? -1 : 0);
}

long FindUserCol(const QString& name) {
    if (!EnsureUserProfilesLoaded()) return 0;
    const vb::FlexGrid& g = S().grid;
    const QString wanted = name.toUpper();
    for (int c = kFirstUserCol; c < g.Cols(); c += 5)
        if (g.TextMatrix(1, c).toUpper() == wanted) return c;
    return 0;
}

namespace {

int FunctionRow(long function) {
    const vb::FlexGrid& g = S().grid;
    for (int r = kRootRow; r < g.Rows(); ++r)
        if (FunctionNumberOf(g.TextMatrix(r, 2)) == function) return r;
    return -1;
}

void NotFound(long function, const QString& kind, const QString& advice) {
    vb::MsgBox(QStringLiteral("Function") + vb::Str(qint64(function)) + QStringLiteral(" not found to set ") + kind +
                   QStringLiteral(" permission.") + kCrLf + kCrLf + QStringLiteral("Permission is not allowed.") +
                   kCrLf + advice,
               vb::vbOKOnly);
}

} // namespace

bool NoPermission(long col, long function) {
    if (col == 0) return false;
    if (!EnsureUserProfilesLoaded()) return true;
    const int row = FunctionRow(function);
    if (row < 0) {
        NotFound(function, QStringLiteral("view"),
                 QStringLiteral("Select File | Manage User Profiles | Update to install new permission functions."));
        return true;
    }
    if (col < 0 || col >= S().grid.Cols()) return true;
    return S().grid.CellChecked(row, int(col)) != vb::flexChecked;
}

bool NoMenuPermission(long col, long function) {
    if (col == 0) return false;
    if (!EnsureUserProfilesLoaded()) return true;
    const vb::FlexGrid& g = S().grid;
    const int row = FunctionRow(function);
    if (row < 0) {
        NotFound(function, QStringLiteral("menu"), QStringLiteral("Update User Profiles to allow permisssion."));
        return true;
    }
    if (col < 0 || col >= g.Cols()) return true;
    const int state = g.CellChecked(row, int(col));
    if (state == vb::flexChecked) return false;
    if (state == vb::flexUnchecked) return true;
    // No box: allowed when one of the next three cells of the user is granted. Cells past
    // the user's own block never count.
    const long blockEnd = UserFirstColOf(col) + 4;
    for (long c = col + 1; c <= col + 3 && c <= blockEnd && c < g.Cols(); ++c)
        if (g.CellChecked(row, int(c)) == vb::flexChecked) return false;
    return true;
}

bool CanAddAccounts() {
    return !NoPermission(CurUserAddCol(), 408);
}
bool CanAddPayees() {
    return !NoPermission(CurUserAddCol(), 220);
}

// ---- editing operations

long EditUserCol() {
    return S().editUserCol;
}
long EditUserAddCol() {
    return S().editUserCol + 1;
}
long EditUserAllCol() {
    return S().editUserCol + 4;
}
void SetEditUserCol(long col) {
    S().editUserCol = col;
}
long UserFirstColOf(long col) {
    return ((col - 3) / 5) * 5 + 3;
}
void SetEditUserColOf(long col) {
    S().editUserCol = UserFirstColOf(col);
}
bool IsAdminCol(long col) {
    return col >= 3 && col <= 7;
}

QList<long> UserFirstColumns() {
    QList<long> cols;
    const vb::FlexGrid& g = PermissionGrid();
    for (int c = kFirstUserCol; c + 4 < g.Cols(); c += 5) cols << c;
    return cols;
}

bool UserInStoredProfiles(const QString& name) {
    vb::FlexGrid stored;
    if (!QFileInfo::exists(UserProfileDatPath()) || !stored.LoadGrid(UserProfileDatPath(), vb::flexFileAll) ||
        !IsStoreShape(stored))
        return true;
    return FindUserColIn(stored, name) > 0;
}

QString UserWriterSinceRead(const QString& name) {
    return files::OtherPartWriterSince(UserProfileDatPath(), UserPart(name), S().readStamp.at).value_or(QString());
}

StoredUserCheck CheckStoredUser(const QString& name, long col) {
    vb::FlexGrid stored;
    if (!QFileInfo::exists(UserProfileDatPath()) || !stored.LoadGrid(UserProfileDatPath(), vb::flexFileAll) ||
        !IsStoreShape(stored))
        return StoredUserCheck::Same;
    const long at = FindUserColIn(stored, name);
    if (at <= 0) return StoredUserCheck::Gone;
    const vb::FlexGrid& g = PermissionGrid();
    if (col < kFirstUserCol || col + 4 >= g.Cols() || stored.Rows() != g.Rows() ||
        stored.ColData(int(at)).toString() != g.ColData(int(col)).toString())
        return StoredUserCheck::Changed;
    for (int r = kRootRow; r < g.Rows(); ++r)
        for (int i = 0; i < 5; ++i)
            if ((stored.CellChecked(r, int(at) + i) == vb::flexChecked) != (g.CellChecked(r, int(col) + i) == vb::flexChecked))
                return StoredUserCheck::Changed;
    return StoredUserCheck::Same;
}

void HideUserHeaderRows(bool hide) {
    vb::FlexGrid& g = PermissionGrid();
    for (int r = 1; r <= 3 && r < g.Rows(); ++r) g.SetRowHidden(r, hide);
}

void ShowAllUserColumns() {
    vb::FlexGrid& g = PermissionGrid();
    for (int c = 0; c < g.Cols(); ++c) g.SetColHidden(c, false);
    g.SetColHidden(2, true);
}

QString UserPrintStamp() {
    return vb::FormatDateTime(vb::Now(), QStringLiteral("General Date")).value_or(QString());
}

bool PrintUserProfiles(const QString& title) {
    HourglassOn();
    HideUserHeaderRows(false);
    ShowAllUserColumns();
    const bool printed = PermissionGrid().PrintGrid(title + QStringLiteral("     ") + UserPrintStamp(), true);
    HideUserHeaderRows(true);
    HourglassOff();
    if (!printed) vb::MsgBox(ErrorNumberText(vb::errPrinter), vb::vbOKOnly);
    return printed;
}

void CopyUserPermissions(long source, long target) {
    if (source <= 0 || target <= 0) return;
    vb::FlexGrid& g = PermissionGrid();
    if (source + 4 >= g.Cols() || target + 4 >= g.Cols()) return;
    for (int i = 0; i < 5; ++i)
        for (int r = kRootRow; r < g.Rows(); ++r) g.SetCellChecked(r, int(target) + i, g.CellChecked(r, int(source) + i));
}

void AddNewUserColumns() {
    vb::FlexGrid& g = PermissionGrid();
    g.SetRedraw(false);
    for (int r = 1; r <= 3; ++r) g.SetRowHidden(r, true);
    for (int c = kFirstUserCol; c < g.Cols(); ++c) g.SetColHidden(c, true);
    const int n = g.Cols();
    g.SetCols(n + 5);
    SetEditUserCol(n);
    SetUserColumnHeaders(g, n);
    CopyUserPermissions(kFirstUserCol, n);
    g.SetColWidth(n, g.ColWidth(n + 1) > 0 ? g.ColWidth(n + 1) : g.ColWidth(kFirstUserCol + 1));
    for (int i = 1; i < 5; ++i) g.SetColWidth(n + i, g.ColWidth(kFirstUserCol + i));
    g.SetRedraw(true);
}

void SetNewUserRights(long firstCol) {
    vb::FlexGrid& g = PermissionGrid();
    if (firstCol < kFirstUserCol || firstCol + 4 >= g.Cols()) return;
    for (int r = kRootRow; r < g.Rows(); ++r) {
        if (IsHeading(g, r)) continue;
        const bool runs = g.TextMatrix(r, 2).trimmed() == QLatin1String("208");
        for (int i = 1; i <= 4; ++i) {
            const int c = int(firstCol) + i;
            if (g.CellChecked(r, c) == vb::flexNoCheckbox) continue;
            g.SetCellChecked(r, c, runs && i == 1 ? vb::flexChecked : vb::flexUnchecked);
        }
    }
    SetHeadingChecks(g, int(firstCol), int(firstCol) + 4);
}

bool DeleteUserColumnsAt(long c) {
    vb::FlexGrid& g = PermissionGrid();
    if (c < kFirstUserCol || c + 4 >= g.Cols()) return false;
    // Kept so a failed save leaves the store as it was.
    vb::FlexGrid before;
    before.SetCols(g.Cols());
    before.SetRows(g.Rows());
    for (int col = 0; col < g.Cols(); ++col) {
        before.SetColData(col, g.ColData(col));
        before.SetColKey(col, g.ColKey(col));
        for (int r = 0; r < g.Rows(); ++r) {
            before.SetTextMatrix(r, col, g.TextMatrix(r, col));
            before.SetCellChecked(r, col, g.CellChecked(r, col));
        }
    }
    const int cols = g.Cols();
    RemoveUserBlock(g, c);
    const bool saved = SaveUserProfiles();
    if (!saved) {
        g.SetCols(cols);
        for (int col = 0; col < cols; ++col) {
            g.SetColData(col, before.ColData(col));
            g.SetColKey(col, before.ColKey(col));
            for (int r = 0; r < g.Rows(); ++r) {
                g.SetTextMatrix(r, col, before.TextMatrix(r, col));
                g.SetCellChecked(r, col, before.CellChecked(r, col));
            }
        }
    }
    // The signed-on user's block may have moved: find it again by name.
    if (!S().curUserName.isEmpty() && S().curUserCol > 0) {
        const long col = FindUserCol(S().curUserName);
        S().curUserCol = col > 0 ? col : -1;
    }
    return saved;
}

bool UserNameExists(const QString& name) {
    const QString wanted = name.toUpper();
    for (long c : UserFirstColumns())
        if (UserNameofCol(c).toUpper() == wanted) return true;
    return false;
}

QStringList DescriptionList() {
    QStringList list;
    for (long c : UserFirstColumns()) {
        const QString d = UserDescriptionofCol(c);
        if (d.isEmpty()) continue;
        bool seen = false;
        for (const QString& e : list) seen = seen || e.compare(d, Qt::CaseInsensitive) == 0;
        if (!seen) list << d;
    }
    list.sort(Qt::CaseInsensitive);
    return list;
}

void ResetUserProfiles() {
    StoreState& s = S();
    s.grid.SetRows(0);
    s.grid.SetCols(0);
    s.grid.onPrint = nullptr;
    s.loaded = s.loadFailed = s.inUse = s.createdThisRun = false;
    s.adminPassword.clear();
    s.curUserName.clear();
    s.curUserCol = 0;
    s.editUserCol = 0;
    s.askAdminPassword = nullptr;
    s.readBytes.clear();
    s.readStamp = {};
}

} // namespace mv
