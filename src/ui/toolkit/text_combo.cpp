#include "ui/toolkit/text_combo.h"

#include <QComboBox>
#include <QLabel>

namespace mv {

QComboBox* NewTextCombo(QWidget* parent, const QString& name, QLabel* label) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    label->setBuddy(combo);
    return combo;
}

} // namespace mv
