// Offscreen, nobody looks at the windows and no test here reads a pixel of them: their paint
// events are dropped (painting the grids' text was about a sixth of a walk's processor time).
// The windows, their layouts and sizes are made as before; a line edit or text box still paints,
// as its painting moves what it shows of a long text (where a click lands).
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

class DropPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !offscreen_) return false;
        if (qobject_cast<QLineEdit*>(watched)) return false;
        QObject* owner = watched->parent();
        if (owner && (qobject_cast<QTextEdit*>(owner) || qobject_cast<QPlainTextEdit*>(owner))) return false;
        return true;
    }
    bool offscreen_ = QGuiApplication::platformName() == QLatin1String("offscreen");
};

void InstallDropPaint() {
    auto* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app)) return;
    app->installEventFilter(new DropPaint(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallDropPaint)
