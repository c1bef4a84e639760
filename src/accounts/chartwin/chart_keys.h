#pragma once
// The chart tree's node keys and levels, the class pictures of the folder rows, the sign of
// an account code's amounts and the row filters of the chart windows. A key tells its node's
// level by its first two characters ("R_" root, "F_" class, "G_" group, "C_" category, "A_"
// account); folder keys carry the row's group number in sign-column form, account keys the
// account's name.
#include <QString>

namespace mv {

inline constexpr int kTreeDuplicateKeyError = 35602;

QString RootNodeKey();
QString ClassNodeKey(const QString& text);
QString GroupNodeKey(const QString& text);
QString CategoryNodeKey(const QString& text);
QString AccountNodeKey(const QString& text);
// The key of a chart row by its type (1 class, 2 group, 3 category; account rows use the
// name); "" for any other type.
QString FolderNodeKey(qint16 groupType, qint32 groupNo);

// The first two characters of a key.
QString KeyPrefix(const QString& key);
inline QString NodeKeyPrefix(const QString& key) {
    return KeyPrefix(key);
}
// 0 root .. 4 account. Another prefix shows "Invalid level selected" and gives 0.
int LevelOfKey(const QString& key);

// The class pictures of a folder row by its account code. A class outside 0..4 shows
// "Invalid Class <n> from account code <code>" and gives the asset pictures.
QString ClassClosedImage(qint32 accountCode);
QString ClassOpenImage(qint32 accountCode);

// -1 for the credit classes (codes 10000 to 29999), else 1.
int BalanceSignOfCode(qint32 accountCode);

// Row filters of the account lists, kept here under their own namespace until the account
// selection's versions are on main (same rules).
namespace chartwin {
// The year filter of a row: the account lies outside the current year (CurYear) when its
// Active From year is after it or its Active To year before it.
bool IsInactiveinYear(const QString& fromYear, const QString& toYear);
// False for a sold format unless sold accounts are included.
bool IncludeFormat(qint32 formatType, bool includeSold);
} // namespace chartwin

} // namespace mv
