#include "ui/toolkit/font_settings.h"

namespace mv {
bool ShowFontDialog(const QString&) { return false; }
} // namespace mv
