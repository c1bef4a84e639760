#pragma once
// The first panel of a window's status bar. Its text is often the only place a window says why
// a row is held, and may be longer than the window is wide: the panel shows what fits, ending
// in "..." when it is cut, never widens the window for it, shows the whole text as its tip, and
// a click on it shows the whole text in a box.
#include <QLabel>

namespace mv {

class StatusPanel : public QLabel {
public:
    explicit StatusPanel(QWidget* parent = nullptr);

    // The text and the tip together (the text as QLabel::text() gives it back, whole).
    void SetStatus(const QString& text);
    // Whether the panel shows the text cut (at its width now).
    bool Cut() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace mv
