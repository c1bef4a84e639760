#pragma once
// What the file window's source files share: the line break of its messages, its program
// rights and the signed-on user's columns of rights.
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"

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

} // namespace
} // namespace mv
