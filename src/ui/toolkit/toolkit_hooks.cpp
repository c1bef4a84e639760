#include "ui/toolkit/toolkit_hooks.h"

#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include <cstdlib>

namespace mv {

namespace {

ToolkitHooks Defaults() {
    ToolkitHooks h;
    h.errorNumberText = [](int n) {
        return vb::ErrorDescription(n) + " (Error #" + QString::number(n) + ")\r\n\r\n";
    };
    h.thousandSeparator = [] { return QString(","); };
    h.readQMWinIni = [](const QString&, const QString&) { return QString(); };
    h.writeQMWinIni = [](const QString&, const QString&, const QString&) { return false; };
    h.sendKeys = [](const QString&) {};
    h.clipboardClear = [] {
        if (auto* cb = QGuiApplication::clipboard()) cb->clear();
    };
    h.clipboardSetText = [](const QString& t) {
        if (auto* cb = QGuiApplication::clipboard()) cb->setText(t);
    };
    h.hourglassOn = [] {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    };
    h.hourglassOff = [] {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    };
    h.openDocument = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    h.exitProgram = [] { std::_Exit(1); };
    return h;
}

class DialogChooser : public SaveFileChooser {
public:
    std::optional<QString> ChooseSaveFile(const QString& title, const QString& filter,
                                          const QString& proposed) override {
        QString p = QFileDialog::getSaveFileName(nullptr, title, proposed, filter);
        if (p.isEmpty()) return std::nullopt;
        return p;
    }
};

SaveFileChooser* g_chooser = nullptr;

} // namespace

ToolkitHooks& Hooks() {
    static ToolkitHooks hooks = Defaults();
    return hooks;
}

void ResetToolkitHooks() {
    Hooks() = Defaults();
}

SaveFileChooser& CurrentSaveFileChooser() {
    static DialogChooser dialog;
    return g_chooser ? *g_chooser : dialog;
}

SaveFileChooser* SetSaveFileChooser(SaveFileChooser* chooser) {
    SaveFileChooser* old = g_chooser;
    g_chooser = chooser;
    return old;
}

QString ErrorNumberText(int n) {
    return Hooks().errorNumberText(n);
}

int AlertAbortRetryIgnore(const QString& text) {
    return vb::MsgBox(text, vb::vbAbortRetryIgnore | vb::vbDefaultButton3);
}

void HourglassOn() {
    Hooks().hourglassOn();
}
void HourglassOff() {
    Hooks().hourglassOff();
}
void ClipboardClear() {
    Hooks().clipboardClear();
}
void ClipboardSetText(const QString& text) {
    Hooks().clipboardSetText(text);
}

} // namespace mv
