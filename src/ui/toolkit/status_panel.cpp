/*
 * Shows one line of status text in whatever width the layout gives it. The label holds the whole
 * text throughout and only the painting shortens it, so the tip, the cut test and the click box
 * work from the full text.
 */
#include "ui/toolkit/status_panel.h"

#include "shell/alerts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace mv {

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent) {
    // Plain text keeps a message containing "<" from being read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void StatusPanel::SetStatus(const QString& text) {
    setText(text);
    setToolTip(text);
}

bool StatusPanel::Cut() const {
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

QSize StatusPanel::minimumSizeHint() const {
    // A long text never makes the window wider: the panel takes the room the bar gives it.
    const QSize full = QLabel::minimumSizeHint();
    return {fontMetrics().horizontalAdvance(QStringLiteral("...")) + 4, full.height()};
}

// Equal to the minimum, so the text's length never enters the layout.
QSize StatusPanel::sizeHint() const {
    return minimumSizeHint();
}

void StatusPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

void StatusPanel::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes Qt send the release here too; a blank panel leaves both to QLabel.
    if (event->button() == Qt::LeftButton && !text().trimmed().isEmpty())
        event->accept();
    else
        QLabel::mousePressEvent(event);
}

// A release outside the panel cancels the click.
void StatusPanel::mouseReleaseEvent(QMouseEvent* event) {
    // The right button is the status bar's (its pop-up menu).
    if (event->button() != Qt::LeftButton || text().trimmed().isEmpty() ||
        !rect().contains(event->position().toPoint())) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    AlertInfo(text());
}

} // namespace mv
