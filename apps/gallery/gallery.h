#pragma once
// The window gallery: every built window registers one or more shots, and the gallery program
// renders each on the demo entity to a PNG named after the shot, so the windows can be looked
// at without a display. A shot builds its window (shown non-modally: never exec()), brings it
// into the state to show, and returns the widget to grab; the gallery deletes it afterwards
// unless it carries the property "galleryKeep" (a window the program owns, like the main window).
#include <QString>

#include <functional>
#include <map>

class QWidget;

namespace gallery {

struct Context {
    QString demoDir;   // the demo entity's folder (settings, database, statements)
    QString sourceDir; // the project's source folder (tests/fixtures for real statements)
};

using ShotMaker = std::function<QWidget*(const Context&)>;

// A pop-up (a menu, a drop-down's list) is a window of its own, outside the grab of the window
// that opened it: the shot of both is the window's picture with the pop-up's drawn where it
// stands on the screen. Takes the shown window (deleted with the shot) and its open pop-up.
QWidget* WithPopup(QWidget* window, QWidget* popup);

// Registers a shot; the file is "<name>.png". Names start with the window's form name
// ("frmMVTrn", "frmMVTrn-loaded").
struct Registrar {
    Registrar(const char* name, ShotMaker make);
};

// Every registered shot by name: the gallery's list of the windows the program opens.
const std::map<QString, ShotMaker>& AllShots();

// Lets the events a shot caused run (layouts, deferred paints and deletes).
void Settle();

} // namespace gallery

// GALLERY_SHOT(frmFind, "frmFind") { ... return widget; }   (ctx is the Context)
#define GALLERY_SHOT(ident, name)                                                                   \
    static QWidget* GalleryShot_##ident(const gallery::Context& ctx);                              \
    static const gallery::Registrar gGalleryRegistrar_##ident(name, &GalleryShot_##ident);          \
    static QWidget* GalleryShot_##ident([[maybe_unused]] const gallery::Context& ctx)
