/*
 * Makes a control's font bold by changing a copy and setting it back, and creates titled frames
 * owned by their parent.
 */
#include "shell/window_parts.h"

#include <QFont>
#include <QGroupBox>

namespace mv {

void SetFontBold(QWidget* control) {
    QFont f = control->font();
    f.setBold(true);
    control->setFont(f);
}

QGroupBox* NewGroupBox(const char* name, const QString& title, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace mv
