// The gallery's list of shots, which the gallery program renders and the window-route test
// walks, and what the shots share.
#include "gallery.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace gallery {
namespace {

// The map is a local static because registrars in other source files run before main in no fixed
// order; the first one to call creates it.
std::map<QString, ShotMaker>& Shots() {
    static std::map<QString, ShotMaker> shots;
    return shots;
}

} // namespace

void Settle() {
    // Several rounds, since handling one event can post others.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents();
    }
}

QWidget* WithPopup(QWidget* window, QWidget* popup) {
    Settle();
    const QRect windowRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect popupRect = popup && popup->isVisible() ? popup->geometry() : QRect();
    // Uniting with an empty rectangle changes nothing, so without a visible pop-up the canvas is
    // just the window.
    const QRect all = windowRect.united(popupRect);
    QPixmap canvas(all.size());
    canvas.fill(window->palette().color(QPalette::Window));
    {
        QPainter painter(&canvas);
        // Positions are taken from the corner of the union: with a pop-up starting 50 pixels left
        // of the window, the window is drawn at x = 50.
        painter.drawPixmap(windowRect.topLeft() - all.topLeft(), window->grab());
        if (popup && popup->isVisible()) painter.drawPixmap(popupRect.topLeft() - all.topLeft(), popup->grab());
    }
    if (popup) popup->hide();
    window->hide();
    auto* shot = new QLabel();
    shot->setPixmap(canvas);
    shot->resize(canvas.size());
    // The caller deletes only the label, which takes the window with it. With the window as
    // context, the connection ends if the window goes first.
    QObject::connect(shot, &QObject::destroyed, window, [window] { delete window; });
    return shot;
}

Registrar::Registrar(const char* name, ShotMaker make) {
    // A repeated name replaces the earlier shot without notice.
    Shots()[QString::fromUtf8(name)] = std::move(make);
}

const std::map<QString, ShotMaker>& AllShots() {
    return Shots();
}

} // namespace gallery
