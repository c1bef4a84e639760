#pragma once
// What the main window's source files share: its settings sections, the twips per pixel,
// its program right, rounding and the view keys with their defaults.
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/ini_settings.h"

#include <QString>

namespace mv {
namespace {

inline const QString kSection = QStringLiteral("Maravel");
inline const QString kWidthSection = QStringLiteral("Maravel Transactions");
inline constexpr int kTwips = 15; // twips per pixel
inline constexpr int kProgramRightId = 208;

inline int RoundEven(double x) {
    return int(vb::RoundHalfEven(x));
}

// The view keys in the order they are read and written, with their defaults.
struct ViewKey {
    const char* key;
    bool byDefault;
};
inline const ViewKey kViewKeys[] = {
    {"StatusBar", true},  {"ViewBrokerTransactions", false}, {"ViewRowNo", false},
    {"ViewMatch", true},  {"ViewBrokerStmt", true},          {"ViewPayNo", false},
    {"ViewActNo", false}, {"ViewTransactionSummary", true},  {"ViewTransactionSummaryafterPost", true},
};

inline bool KeyOn(const QString& key, bool byDefault) {
    const QString v = ReadQMWinIni(kSection, key);
    if (v.trimmed().isEmpty()) return byDefault;
    return vb::Val(v) > 0;
}

} // namespace
} // namespace mv
