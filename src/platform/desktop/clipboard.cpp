/*
 * Passes plain text to and from Qt's clipboard, fetching and null-checking its pointer on each
 * call.
 */
#include "platform/desktop/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace desk {

QString ClipboardGetText() {
    QClipboard* c = QGuiApplication::clipboard();
    // A missing clipboard object reads as empty text.
    return c ? c->text() : QString();
}

void ClipboardSetText(const QString& text) {
    if (QClipboard* c = QGuiApplication::clipboard()) c->setText(text);
}

void ClipboardClear() {
    if (QClipboard* c = QGuiApplication::clipboard()) c->clear();
}

} // namespace desk
