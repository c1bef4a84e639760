/*
 * Builds toolbars from text lists and finds or draws their pictures. Pictures go into the image
 * lists first; LoadTBImageKeys then names them by position, and BuildToolbar looks its entries up
 * by those names, so this order matters. A button is a plain record beside a QAction: changing its
 * fields shows nothing until Refresh or RefreshAll copies them to the action. Image numbers start
 * at 1 throughout, which leaves 0 free to mean no picture.
 */
#include "ui/toolkit/toolbar_model.h"

#include "platform/msgbox/msgbox.h"

#include <QAction>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QPainterPath>
#include <QPixmap>

namespace mv {

// ---- ImageList ----

void ImageList::Add(const QString& key, const QIcon& picture) {
    Image image;
    image.index = Count() + 1;
    image.key = key;
    image.picture = picture;
    m_images.push_back(std::move(image));
}

// The pointer goes into a vector: a later Add, Clear or CopyFrom can make it invalid.
ImageList::Image* ImageList::Item(int position) {
    if (position < 1 || position > Count()) return nullptr;
    return &m_images[size_t(position - 1)];
}

const ImageList::Image* ImageList::Item(int position) const {
    if (position < 1 || position > Count()) return nullptr;
    return &m_images[size_t(position - 1)];
}

const ImageList::Image* ImageList::ItemByKey(const QString& key) const {
    // FillImageList adds images with empty keys, and an empty key must not find one of those.
    if (key.isEmpty()) return nullptr;
    for (const Image& image : m_images)
        if (image.key == key) return &image;
    return nullptr;
}

int ImageList::IndexOfKey(const QString& key) const {
    const Image* image = ItemByKey(key);
    return image ? image->index : 0;
}

// Takes over the picture size as well as the images, replacing what was here.
void ImageList::CopyFrom(const ImageList& other) {
    m_images = other.m_images;
    m_size = other.m_size;
}

// ---- TBToolbar ----

TBToolbar::TBToolbar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("tbrToolbar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

// Every TBButton reference or pointer obtained earlier is invalid after this.
void TBToolbar::ClearButtons() {
    for (TBButton& b : m_buttons)
        delete b.action;
    m_buttons.clear();
    clear();
}

// The new button has an empty key and shows nothing yet: the caller fills in the fields, then
// refreshes.
TBButton& TBToolbar::AddButton() {
    m_buttons.emplace_back();
    TBButton& b = m_buttons.back();
    b.action = new QAction(this);
    addAction(b.action);
    QAction* action = b.action;
    // The button is looked up by its action at the time of the click, because its key is still
    // empty when this connection is made.
    connect(action, &QAction::triggered, this, [this, action] {
        for (const TBButton& button : m_buttons)
            if (button.action == action) {
                emit ButtonClick(button.key);
                return;
            }
    });
    return b;
}

TBButton* TBToolbar::Button(int position) {
    if (position < 1 || position > Count()) return nullptr;
    return &m_buttons[size_t(position - 1)];
}

TBButton* TBToolbar::ButtonByKey(const QString& key) {
    // Separators made by BuildToolbar have empty keys, so an empty key finds nothing rather than
    // one of them.
    if (key.isEmpty()) return nullptr;
    for (TBButton& b : m_buttons)
        if (b.key == key) return &b;
    return nullptr;
}

QStringList TBToolbar::Layout() const {
    QStringList keys;
    for (const TBButton& b : m_buttons)
        keys << (b.separator ? QStringLiteral("|") : b.key);
    return keys;
}

// The toolbar keeps only the pointer and does not own the list, which must outlive its use here.
// The buttons show the new pictures after the next refresh; a null list leaves the icon size
// alone.
void TBToolbar::AttachImageList(ImageList* images) {
    m_images = images;
    if (images) setIconSize(QSize(images->ImageSize(), images->ImageSize()));
}

// Copies the record to its action. A separator gets no text, tip or icon, whatever its fields
// hold.
void TBToolbar::Refresh(TBButton& b) {
    if (!b.action) return;
    b.action->setSeparator(b.separator);
    b.action->setText(b.separator ? QString() : b.caption);
    b.action->setToolTip(b.separator ? QString() : b.toolTipText);
    b.action->setStatusTip(b.description);
    // An image number of 0 or past the end gives nullptr, and so an empty icon.
    const ImageList::Image* image = m_images && !b.separator ? m_images->Item(b.image) : nullptr;
    b.action->setIcon(image ? image->picture : QIcon());
    b.action->setVisible(b.visible);
    b.action->setEnabled(b.enabled);
    b.action->setObjectName(b.separator ? QString() : QStringLiteral("tbrToolbar_") + b.key);
}

// One button with a caption is enough to put the whole toolbar in text-under-icon style; with none
// it shows icons only.
void TBToolbar::RefreshAll() {
    bool anyCaption = false;
    for (TBButton& b : m_buttons) {
        Refresh(b);
        anyCaption = anyCaption || !b.caption.isEmpty();
    }
    setToolButtonStyle(anyCaption ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

void TBToolbar::mouseDoubleClickEvent(QMouseEvent* event) {
    emit DblClick();
    QToolBar::mouseDoubleClickEvent(event);
}

// ---- Lists ----

void SplitTBKeyTips(const QString& table, QStringList& keys, QStringList& tips) {
    keys.clear();
    tips.clear();
    QStringList pieces = table.split(QLatin1Char(':'));
    // split() returns at least one piece, so this is valid for an empty table too, which then
    // gives two empty lists.
    pieces.removeLast(); // the piece after the final ":"
    for (const QString& piece : pieces) {
        const QStringList parts = piece.split(QLatin1Char('?'));
        keys << parts[0];
        tips << (parts.size() == 2 ? parts[1] : parts[0]);
    }
}

QStringList SplitTBList(const QString& list) {
    // Splitting an empty text would give one empty entry instead of none.
    if (list.isEmpty()) return {};
    return list.split(QLatin1Char(':'));
}

QString JoinTBList(const QStringList& list) {
    return list.join(QLatin1Char(':'));
}

bool IsTBSeparator(const QString& entry) {
    // Only the start counts, so "Separator1" and "Separator2" both pass; case matters.
    return entry.left(9) == QLatin1String("Separator");
}

// Pairs by position: keys[0] names image 1, keys[1] image 2 and so on, so the lists must have been
// filled in the table's order. Only the large images get the tips, and BuildToolbar reads them
// there.
void LoadTBImageKeys(TBToolbar* toolbar, ImageList* small, ImageList* large, const QStringList& keys,
                     const QStringList& tips) {
    bool smallWarned = false, largeWarned = false;
    const int entries = int(keys.size());
    // A list with fewer pictures than buttons is reported once.
    const auto warnShort = [entries](bool& warned, const char* which, const ImageList* list) {
        // With 20 keys and 18 images the warning comes at the 19th key and not again at the 20th.
        // A missing list is reported as having 0 images.
        if (warned) return;
        warned = true;
        vb::MsgBox(QStringLiteral("%1 image list (%2) less then toolbar items(%3)")
                       .arg(QLatin1String(which))
                       .arg(list ? list->Count() : 0)
                       .arg(entries),
                   vb::vbOKOnly);
    };
    for (int i = 0; i < entries; ++i) {
        if (small && i < small->Count())
            small->Item(i + 1)->key = keys[i];
        else
            warnShort(smallWarned, "Small", small);
        if (large && i < large->Count()) {
            large->Item(i + 1)->key = keys[i];
            // value() gives an empty tip when there are fewer tips than keys.
            large->Item(i + 1)->tag = tips.value(i);
        } else {
            warnShort(largeWarned, "Large", large);
        }
    }
    // Comes last because it looks up the buttons' images by the keys just written.
    SetTBImageList(toolbar, small, large, true);
}

// Needs a toolbar with an image list attached and both lists already keyed.
// "Post:Separator1:Post:Help" gives Post, a separator and Help, the second Post being left out. An
// empty list leaves an empty toolbar.
void BuildToolbar(TBToolbar* toolbar, const ImageList* large, const QString& list, bool showText, bool) {
    if (!toolbar) return;
    toolbar->ClearButtons();
    if (list.isEmpty()) {
        toolbar->RefreshAll();
        return;
    }
    const ImageList* attached = toolbar->ImageListAttached();
    for (const QString& entry : SplitTBList(list)) {
        // Two colons in a row, or one at the end, give an empty entry.
        if (entry.isEmpty()) continue;
        if (IsTBSeparator(entry)) {
            toolbar->AddButton().separator = true;
            continue;
        }
        // A saved list may name a key this window no longer has, or a key twice: that
        // entry is left out and the rest of the list is still built.
        const ImageList::Image* largeImage = large ? large->ItemByKey(entry) : nullptr;
        // The attached list supplies the picture number, the large list the tip; an entry needs
        // its key in both.
        const int image = attached ? attached->IndexOfKey(entry) : 0;
        if (toolbar->ButtonByKey(entry) || !largeImage || image == 0) continue;
        TBButton& b = toolbar->AddButton();
        b.caption = showText ? entry : QString();
        b.description = entry;
        b.key = entry;
        b.toolTipText = largeImage->tag;
        b.image = image;
    }
    // The fields set above reach the actions here.
    toolbar->RefreshAll();
}

void SetTBImageList(TBToolbar* toolbar, ImageList* small, ImageList* large, bool smallIcons) {
    if (!toolbar) return;
    ImageList* attached = smallIcons ? small : large;
    toolbar->AttachImageList(attached);
    for (int i = 1; i <= toolbar->Count(); ++i) {
        TBButton* b = toolbar->Button(i);
        // Separators have no key and must not end the loop as a missing image does below.
        if (b->key.isEmpty()) continue;
        const int image = attached ? attached->IndexOfKey(b->key) : 0;
        if (image == 0) break; // the buttons before keep their new images
        b->image = image;
    }
    toolbar->RefreshAll();
}

// The caption is the button's key or nothing; RefreshAll then picks the toolbar's style from the
// captions.
void ShowTBText(TBToolbar* toolbar, bool showText) {
    if (!toolbar) return;
    for (int i = 1; i <= toolbar->Count(); ++i) {
        TBButton* b = toolbar->Button(i);
        b->caption = showText ? b->key : QString();
    }
    toolbar->RefreshAll();
}

void EnableTBButton(TBToolbar* toolbar, const QString& key, bool enabled) {
    if (!toolbar) return;
    TBButton* b = toolbar->ButtonByKey(key);
    // A hidden button keeps its enabled state as it was.
    if (!b || !b->visible) return;
    b->enabled = enabled;
    toolbar->Refresh(*b);
}

// Compares with the description, which BuildToolbar sets to the key whether or not captions are
// shown.
bool TBButtonExists(TBToolbar* toolbar, const QString& text) {
    if (!toolbar || toolbar->Count() == 0) return false;
    for (int i = 1; i <= toolbar->Count(); ++i)
        if (toolbar->Button(i)->description == text) return true;
    return false;
}

// ---- Pictures ----

namespace {

// The pictures of the commands, from the icon theme the install script installs (Adwaita:
// every name here is one of its full-colour icons).
QString ThemeName(const QString& command) {
    static const QHash<QString, QString> names = {
        {"post", "document-save"},         {"open", "document-open"},
        {"print", "document-print"},       {"page setup", "document-page-setup"},
        {"help", "help-contents"},         {"close", "window-close"},
        {"find", "edit-find"},             {"find next", "go-down"},
        {"options", "preferences-system"}, {"calc", "accessories-calculator"},
        {"calendar", "x-office-calendar"}, {"notepad", "accessories-text-editor"},
        {"e-mail", "mail-send"},           {"update", "system-software-update"},
        {"web", "web-browser"},            {"prev", "go-previous"},
        {"next", "go-next"},               {"load", "emblem-downloads"},
        {"view price", "text-x-generic"},  {"split", "edit-cut"},
        {"c of a", "x-office-spreadsheet"}, {"subtotal", "format-indent-more"},
        {"summary", "document-properties"},
        // The chart windows' own commands.
        {"add", "list-add"},               {"rename", "insert-text"},
        {"delete", "edit-delete"},         {"copy", "edit-copy"},
        {"paste", "edit-paste"},           {"up", "go-up"},
        {"down", "go-down"},               {"coa custom", "x-office-spreadsheet"},
        {"coa master", "x-office-spreadsheet-template"}, {"expand", "zoom-in"},
        {"collapse", "zoom-out"},          {"print screen", "printer"},
        {"print properties", "document-print-preview"}, {"refresh", "view-refresh"},
        {"qualifier", "edit-select-all"},  {"go to chart", "go-home"},
        {"go to prop", "go-jump"},         {"find in prop", "edit-find-replace"},
        {"find next in prop", "go-bottom"}, {"sort a-z", "view-sort-ascending"},
        {"sort z-a", "view-sort-descending"},
        {"coa asset", "go-first"},         {"asset", "go-first"},
        {"coa liab", "go-previous"},       {"liabilities", "go-previous"},
        {"coa equity", "go-top"},          {"equity", "go-top"},
        {"coa inc", "go-next"},            {"income", "go-next"},
        {"coa exp", "go-last"},            {"expenses", "go-last"},
    };
    if (const auto found = names.constFind(command); found != names.constEnd()) return found.value();
    // The month buttons (whatever month the fiscal year starts with).
    static const QStringList months = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
    return months.contains(command) ? QStringLiteral("appointment-soon") : QString();
}

// A plain drawn picture: a rounded tile in a colour of its own with a short mark on it.
QIcon DrawnIcon(const QString& command, int size) {
    QString mark;
    if (command == QLatin1String("help")) mark = QStringLiteral("?");
    else if (command == QLatin1String("close")) mark = QString(QChar(0x2715));
    else if (command == QLatin1String("prev")) mark = QString(QChar(0x25C0));
    else if (command == QLatin1String("next")) mark = QString(QChar(0x25B6));
    else if (command == QLatin1String("find next")) mark = QStringLiteral("F+");
    else if (command == QLatin1String("c of a")) mark = QStringLiteral("CA");
    else mark = command.left(command.size() <= 3 ? 3 : 2);
    // An empty command has no first letter to raise; it gets a tile without a mark.
    if (!mark.isEmpty()) mark[0] = mark[0].toUpper();
    const uint hash = qHash(command);
    // The hue (0 to 359) comes from the command, so the same command keeps its colour at every
    // size; the fixed saturation and brightness let the white mark stand out.
    const QColor tile = QColor::fromHsv(int(hash % 360), 150, 170);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // At size 32 the inset is 2, which leaves a tile 28 pixels wide.
    const qreal inset = size / 16.0;
    path.addRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), size / 6.0, size / 6.0);
    p.fillPath(path, tile);
    p.setPen(tile.darker(150));
    p.drawPath(path);
    QFont font;
    font.setBold(true);
    // At size 32 a mark of three letters gets 10 pixels and a shorter one 14; at size 16 three
    // letters would get 5, so the floor of 6 applies.
    font.setPixelSize(std::max(6, int(size * (mark.size() >= 3 ? 0.32 : 0.45))));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, mark);
    return QIcon(pixmap);
}

} // namespace

// "&Page Setup" becomes "page setup" and so asks the theme for "document-page-setup".
QIcon ToolbarIcon(const QString& key, int size) {
    // Without a desktop session (or on one that names no theme) Qt has no icon theme: the
    // installed Adwaita theme gives the buttons their pictures.
    static const bool themed = [] {
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        // A platform without a desktop theme (offscreen, some window managers) names no icon
        // folders: the system's own are where the installed theme lives.
        QStringList paths = QIcon::themeSearchPaths();
        // Folders not yet known go after those Qt already has, which keep their precedence.
        for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                            QStandardPaths::LocateDirectory))
            if (!paths.contains(dir)) paths.append(dir);
        QIcon::setThemeSearchPaths(paths);
        return true;
    }();
    (void)themed;
    QString command = key;
    command.remove(QLatin1Char('&'));
    command = command.trimmed().toLower();
    const QString theme = ThemeName(command);
    // The theme in use may lack the name, and the drawn picture then takes its place.
    if (!theme.isEmpty() && QIcon::hasThemeIcon(theme)) return QIcon::fromTheme(theme);
    return DrawnIcon(command, size);
}

// Appends without clearing: a list filled twice holds the pictures twice, and keys given by
// position would reach only the first set. Set the image size beforehand, as the pictures are made
// for it.
void FillImageList(ImageList& images, const QStringList& keys) {
    for (const QString& key : keys)
        images.Add(QString(), ToolbarIcon(key, images.ImageSize()));
}

} // namespace mv
