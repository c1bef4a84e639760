#pragma once
// Configurable toolbars. A window describes its toolbar by a button table ("Key?Tip:" per
// entry) and button lists (keys joined by ":", "Separator..." for a separator) and builds it
// with these operations. The toolbar and its two image lists (small and large icons, one
// image per table entry in table order) are small classes of their own, so the operations
// and the Customize Toolbar dialog work on them the same way in the program and in tests.
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QToolBar>

#include <deque>
#include <vector>

class QAction;

namespace mv {

// An ordered list of pictures, each with its 1-based index, a key and a tag.
class ImageList {
public:
    struct Image {
        int index = 0;
        QString key;
        QString tag;
        QIcon picture;
    };
    explicit ImageList(int imageSize = 32) : m_size(imageSize) {}

    int ImageSize() const { return m_size; }
    void SetImageSize(int pixels) { m_size = pixels; }
    int Count() const { return int(m_images.size()); }
    void Clear() { m_images.clear(); }
    // Appends an image (its index becomes its position).
    void Add(const QString& key, const QIcon& picture);
    // 1-based; nullptr outside the list.
    Image* Item(int position);
    const Image* Item(int position) const;
    // The image with that key (exact, case-sensitive); nullptr when none has it.
    const Image* ItemByKey(const QString& key) const;
    // The index of the image keyed `key`, 0 when none.
    int IndexOfKey(const QString& key) const;
    // A copy of every image (index, key, tag and picture) of another list.
    void CopyFrom(const ImageList& other);

private:
    int m_size;
    std::vector<Image> m_images;
};

// One button of a toolbar.
struct TBButton {
    QString key;
    QString description;
    QString caption;
    QString toolTipText;
    int image = 0; // index in the attached image list, 0 none
    bool separator = false;
    bool visible = true;
    bool enabled = true;
    QAction* action = nullptr; // what shows it
};

// A toolbar with an ordered button collection and an attached image list. A click on a
// button emits ButtonClick with the button's key.
class TBToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit TBToolbar(QWidget* parent = nullptr);

    int Count() const { return int(m_buttons.size()); }
    void ClearButtons();
    // Appends an empty button and answers it (1-based position Count()).
    TBButton& AddButton();
    // 1-based; nullptr outside the collection.
    TBButton* Button(int position);
    // The button keyed `key`; nullptr when none.
    TBButton* ButtonByKey(const QString& key);
    // The keys of the buttons, separators as "|" (what the toolbar shows, left to right).
    QStringList Layout() const;

    ImageList* ImageListAttached() const { return m_images; }
    void AttachImageList(ImageList* images);

    // Shows a button's properties again after they changed.
    void Refresh(TBButton& button);
    void RefreshAll();

signals:
    void ButtonClick(const QString& key);
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::deque<TBButton> m_buttons; // a deque, so references stay valid while building
    ImageList* m_images = nullptr;
};

// Splits a button table into its keys and tips (the piece after the last ":" is dropped).
void SplitTBKeyTips(const QString& table, QStringList& keys, QStringList& tips);
// A button list split on ":" (the empty text gives no elements).
QStringList SplitTBList(const QString& list);
QString JoinTBList(const QStringList& list);
// True when the list entry stands for a separator (its first nine characters "Separator").
bool IsTBSeparator(const QString& entry);

// Keys into both image lists, tips into the large list's tags; warns once per list that is
// shorter than the table; attaches the small list.
void LoadTBImageKeys(TBToolbar* toolbar, ImageList* small, ImageList* large, const QStringList& keys,
                     const QStringList& tips);
// Replaces the toolbar's buttons by those of the list. An entry that cannot be built (a key
// with no image, a key already on the toolbar) is left out and the build goes on.
void BuildToolbar(TBToolbar* toolbar, const ImageList* large, const QString& list, bool showText, bool icon);
// Attaches the small or the large list and re-images every keyed button.
void SetTBImageList(TBToolbar* toolbar, ImageList* small, ImageList* large, bool smallIcons);
void ShowTBText(TBToolbar* toolbar, bool showText);
void EnableTBButton(TBToolbar* toolbar, const QString& key, bool enabled);
bool TBButtonExists(TBToolbar* toolbar, const QString& text);

// A toolbar picture for a button key: the desktop theme's icon for the command when the
// theme has one, else a drawn one. `size` in pixels.
QIcon ToolbarIcon(const QString& key, int size);
// Fills a list with one picture per key, in order (keys and tags are set by LoadTBImageKeys).
void FillImageList(ImageList& images, const QStringList& keys);

} // namespace mv
