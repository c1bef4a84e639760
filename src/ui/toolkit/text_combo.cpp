#include "ui/toolkit/text_combo.h"

#include <QComboBox>
#include <QLabel>

namespace mv {

QComboBox* NewTextCombo(QWidget* parent, const QString& name, QLabel* label) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // What was typed is what is stored: no list entry completes it in place (a completed tail
    // shown selected would be taken by Enter or OK).
    combo->setCompleter(nullptr);
    label->setBuddy(combo);
    return combo;
}

} // namespace mv
