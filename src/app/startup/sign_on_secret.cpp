#include "app/startup/sign_on_secret.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace mv {

namespace {
QString& Held() {
    static QString held;
    return held;
}
} // namespace

void TakeSignOnPasswordFromEnvironment() {
    char* value = std::getenv(kSignOnPasswordVariable);
    if (!value) return;
    Held() = QString::fromLocal8Bit(value);
    // The string stays in the process's memory after unsetenv: overwritten first.
    std::memset(value, 0, std::strlen(value));
    ::unsetenv(kSignOnPasswordVariable);
}

QString GivenSignOnPassword() {
    TakeSignOnPasswordFromEnvironment();
    return std::exchange(Held(), QString());
}

void WipeSignOnPasswordArgument(int argc, char** argv) {
    if (!argv) return;
    int position = 0;
    for (int i = 1; i < argc && argv[i]; ++i) {
        // The settings switch is taken out wherever it stands: the positions count only the others.
        if (QString::fromLocal8Bit(argv[i]).toUpper().contains(QLatin1String("QMSQLINI"))) continue;
        if (++position == 6) {
            std::memset(argv[i], 0, std::strlen(argv[i]));
            return;
        }
    }
}

} // namespace mv
