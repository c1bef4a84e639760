#pragma once
// The clipboard's text.
#include <QString>

namespace desk {

QString ClipboardGetText();
void ClipboardSetText(const QString& text);
void ClipboardClear();

} // namespace desk
