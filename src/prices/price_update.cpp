#include "prices/price_update.h"

namespace mv {

std::function<void(const QString&)>& PriceStatusTextHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

void ShowStatusText(const QString& text) {
    if (auto& hook = PriceStatusTextHook())
        hook(text);
}

void UpdatePriceFile(const QString&, QString&, const QString&, int, int& result) {
    result = 1; // not built yet
}

void EnterValuationDate(QString&) {}

} // namespace mv
