/*
 * Builds the text keys that identify chart tree nodes and reads a node's level back from them. The
 * key builders and LevelOfKey must agree on the two-character prefixes, since the level comes from
 * the prefix alone. The rest derives a folder row's picture and sign from its account code, and
 * decides from years and format type whether a row is filtered out.
 */
#include "accounts/chartwin/chart_keys.h"

#include "data/accounts/account_classes.h"
#include "data/accounts/format_classes.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"

namespace mv {

QString RootNodeKey() {
    return QStringLiteral("R_") + QStringLiteral("Chart of Accounts");
}
QString ClassNodeKey(const QString& text) {
    return QStringLiteral("F_") + text;
}
QString GroupNodeKey(const QString& text) {
    return QStringLiteral("G_") + text;
}
QString CategoryNodeKey(const QString& text) {
    return QStringLiteral("C_") + text;
}
QString AccountNodeKey(const QString& text) {
    return QStringLiteral("A_") + text;
}

QString FolderNodeKey(qint16 groupType, qint32 groupNo) {
    // Str keeps a leading blank for the sign, so category 12 becomes "C_ 12"; a key built without
    // that blank would not match.
    const QString n = vb::Str(static_cast<long long>(groupNo));
    switch (groupType) {
    case 1:
        return ClassNodeKey(n);
    case 2:
        return GroupNodeKey(n);
    case 3:
        return CategoryNodeKey(n);
    default:
        return QString();
    }
}

QString KeyPrefix(const QString& key) {
    return key.left(2);
}

int LevelOfKey(const QString& key) {
    const QString p = KeyPrefix(key);
    if (p == QLatin1String("R_")) return 0;
    if (p == QLatin1String("F_")) return 1;
    if (p == QLatin1String("G_")) return 2;
    if (p == QLatin1String("C_")) return 3;
    if (p == QLatin1String("A_")) return 4;
    // The 0 returned after this message equals the root's level, so callers can't tell a bad key
    // from the root by the result.
    vb::MsgBox(QStringLiteral("Invalid level selected"));
    return 0;
}

namespace {

QString ClassImage(qint32 code, bool open) {
    static const char* closed[] = {"assetclsd", "liabclsd", "equityclsd", "incomeclsd", "expenseclsd"};
    static const char* opened[] = {"assetopen", "liabopen", "equityopen", "incomeopen", "expenseopen"};
    const qint16 c = ClassofCode(code);
    // Checked before indexing, because both picture arrays have just five entries, in class order
    // 0 to 4.
    if (c < 0 || c > 4) {
        vb::MsgBox(QStringLiteral("Invalid Class") + vb::Str(static_cast<long long>(c)) +
                   QStringLiteral(" from account code ") + vb::Str(static_cast<long long>(code)));
        return QString::fromLatin1(open ? opened[0] : closed[0]);
    }
    return QString::fromLatin1(open ? opened[c] : closed[c]);
}

} // namespace

QString ClassClosedImage(qint32 accountCode) {
    return ClassImage(accountCode, false);
}
QString ClassOpenImage(qint32 accountCode) {
    return ClassImage(accountCode, true);
}

int BalanceSignOfCode(qint32 accountCode) {
    return IsCreditClassCode(accountCode) ? -1 : 1;
}

namespace chartwin {

// Years are compared as text, which matches number order only while they have the same number of
// digits. A blank year leaves that end open, and both end years count as active: with CurYear
// 2024, from "2024" is active and from "2025" is not.
bool IsInactiveinYear(const QString& fromYear, const QString& toYear) {
    const QString y = QString::number(CurYear);
    const QString from = fromYear.trimmed();
    const QString to = toYear.trimmed();
    if (!from.isEmpty() && from > y) return true;
    if (!to.isEmpty() && to < y) return true;
    return false;
}

bool IncludeFormat(qint32 formatType, bool includeSold) {
    return includeSold || !IsSoldFt(static_cast<qint16>(formatType));
}

} // namespace chartwin

} // namespace mv
