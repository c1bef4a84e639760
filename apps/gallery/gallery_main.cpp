// Renders every registered window to build/gallery/<name>.png on the demo entity. It runs the
// program's own start-up (so the windows see the same connection, engine and hooks as in the
// program) under the offscreen platform; every message box is answered with its default and
// written to the standard error output, so a box never stops the run.
//   maravel-gallery <demo folder> <output folder> [name filter]
#include "gallery.h"

#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "engine/readers/reader_hooks.h"
#include "platform/msgbox/msgbox.h"

#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <map>
#include <memory>

namespace gallery {
namespace {

class DefaultAnswerPrompter : public vb::Prompter {
public:
    int ShowMessage(const vb::MessageBoxRequest& box) override {
        std::fprintf(stderr, "gallery: box: %s: %s\n", qPrintable(box.title),
                     qPrintable(QString(box.prompt).replace(QLatin1String("\r\n"), QLatin1String(" / "))));
        return box.defaultAnswer();
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest& box) override {
        std::fprintf(stderr, "gallery: input box: %s: %s\n", qPrintable(box.title), qPrintable(box.prompt));
        return std::nullopt;
    }
};

} // namespace
} // namespace gallery

int main(int argc, char** argv) {
    // Offscreen unless a desktop platform was asked for (scripts/gallery.sh under xvfb-run).
    if (qgetenv("QT_QPA_PLATFORM") != "xcb") qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: maravel-gallery <demo folder> <output folder> [name filter]\n");
        return 2;
    }
    gallery::Context ctx;
    ctx.demoDir = QDir(args[1]).absolutePath();
    ctx.sourceDir = QStringLiteral(MARAVEL_SOURCE_DIR);
    const QDir out(args[2]);
    QDir().mkpath(out.path());
    const QRegularExpression filter(args.size() > 3 ? args[3] : QStringLiteral("."));

    qputenv("MARAVEL_PROGRAM_DIR", ctx.demoDir.toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", ctx.demoDir.toUtf8());
    static gallery::DefaultAnswerPrompter prompter;
    vb::SetPrompter(&prompter);
    QCoreApplication::setApplicationName(QStringLiteral("maravelsql"));
    mv::InstallProgramHooks();
    // The start-up's Open would wait in the file window for a user; the shots open it
    // themselves.
    mv::TrnReaderHooks().showFileWindow = nullptr;
    if (!mv::StartUp(QStringLiteral("1 3 1 2026 qmsqlini=") + ctx.demoDir + QStringLiteral("/qmsql.ini"))) {
        std::fprintf(stderr, "gallery: the start-up on the demo entity failed\n");
        return 1;
    }
    gallery::Settle();

    // A window the program shows modally while a shot is made (the Transaction Summary after a
    // statement loads) would wait for a user: it is closed, so the run goes on.
    QTimer modalGuard;
    modalGuard.setInterval(50);
    QObject::connect(&modalGuard, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        std::fprintf(stderr, "gallery: closed the modal %s\n", qPrintable(modal->objectName()));
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    modalGuard.start();

    int failed = 0;
    for (const auto& [name, make] : gallery::AllShots()) {
        if (!filter.match(name).hasMatch()) continue;
        QWidget* w = make(ctx);
        if (!w) {
            std::fprintf(stderr, "gallery: %s: nothing to show\n", qPrintable(name));
            ++failed;
            continue;
        }
        // A window that was not given a size shows at the size its layout asks for, as on a desktop.
        if (!w->testAttribute(Qt::WA_Resized)) w->adjustSize();
        if (!w->isVisible()) w->show();
        gallery::Settle();
        const QString path = out.absoluteFilePath(name + QStringLiteral(".png"));
        if (!w->grab().save(path)) {
            std::fprintf(stderr, "gallery: %s: cannot write %s\n", qPrintable(name), qPrintable(path));
            ++failed;
        } else {
            std::printf("%s\n", qPrintable(path));
            std::fflush(stdout);
        }
        // Windows the program owns (the main window) are kept; every other shot is thrown away.
        w->hide();
        if (!w->property("galleryKeep").toBool()) delete w;
        gallery::Settle();
    }
    return failed == 0 ? 0 : 1;
}
