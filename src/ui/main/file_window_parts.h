#pragma once
// What the file window's source files share: the line break of its messages, its program
// rights, the signed-on user's columns of rights and the date boxes' way of showing a date.
#include "shell/date_texts.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"

#include <QDate>
#include <QString>

namespace mv {
namespace {
inline constexpr int kProgramRightId = 208;
inline constexpr int kPriceProgramRightId = 504;

inline long ViewCol() {
    const auto& r = frmMVTrn::Rights();
    return r.viewCol ? r.viewCol() : 0;
}

inline long ChangeCol() {
    const auto& r = frmMVTrn::Rights();
    return r.changeCol ? r.changeCol() : 0;
}

inline bool Denied(long column, long function) {
    const auto& r = frmMVTrn::Rights();
    return r.noPermission && r.noPermission(column, function);
}

inline long RightId(const frmMVPrices* w) {
    return w->IsPriceMode() ? kPriceProgramRightId : kProgramRightId;
}

// A date as the date boxes show it ("Mmm dd yy").
inline QString MonDYText(const QDate& d) {
    return MMDDYYToMonDY(d.toString(QStringLiteral("MMddyy")));
}

} // namespace
} // namespace mv
